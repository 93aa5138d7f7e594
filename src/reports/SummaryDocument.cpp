/*
 * Builds the call summary as one HTML string: a framed title with the date, then an eight-column
 * table in which calls are grouped under receipt-number headings and charges at or above the
 * threshold are shown in red. Every text taken from the records passes through Escaped.
 */
#include "reports/SummaryDocument.h"

namespace miradel {

namespace {

// "A&B" becomes "A&amp;B"; apostrophes and all other characters pass through unchanged.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Cell(const std::string& text, bool red = false) {
    return std::string("<td>") + (red ? "<font color=\"#d00000\">" : "") + Escaped(text) +
           (red ? "</font>" : "") + "</td>";
}

}  // namespace

bool HighCharge(const CallRecord& row) {
    // The threshold is inclusive: a charge of exactly 5000 hundredths is already high.
    return ChargeHundredths(row.charge) >= 5000;
}

std::string CallSummaryHtml(const std::vector<CallRecord>& rows, const std::string& date) {
    std::string html =
        "<html><body>"
        "<table width=\"100%\" border=\"1\" cellpadding=\"6\" cellspacing=\"0\"><tr><td "
        "align=\"center\"><b>";
    html += Escaped(kSummaryDocumentTitle);
    html += "</b><br>" + Escaped(date) + "</td></tr></table><br>";
    html += "<table width=\"100%\" cellpadding=\"2\" cellspacing=\"0\"><tr>";
    for (const char* title : {"Оператор", "Кабина", "Набранный номер", "Стоимость", "Продолжит-сть",
                              "Тариф", "Дата", "Время"}) {
        html += std::string("<th align=\"left\">") + title + "</th>";
    }
    html += "</tr>";
    bool first = true;
    int32_t ticket = 0;
    for (const CallRecord& row : rows) {
        // A heading is written whenever the ticket differs from the previous row's, and first
        // forces one on the first row even when its ticket is 0. Rows of one receipt that are not
        // next to each other get a repeated heading.
        if (first || row.ticket != ticket) {
            html += "<tr><td colspan=\"8\"><b>Номер квитанции - " + std::to_string(row.ticket) +
                    "</b></td></tr>";
            ticket = row.ticket;
            first = false;
        }
        html += "<tr>" + Cell(std::to_string(row.operatorNumber)) +
                Cell(std::to_string(row.booth)) + Cell(row.dialled) +
                Cell(row.charge, HighCharge(row)) + Cell(row.duration) + Cell(row.tariff) +
                Cell(CallDateText(row.date)) + Cell(CallTimeText(row.time)) + "</tr>";
    }
    html += "</table></body></html>";
    return html;
}

}  // namespace miradel
