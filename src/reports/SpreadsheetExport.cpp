#include "reports/SpreadsheetExport.h"

#include <xlsxwriter.h>

#include "state/AppConfigFields.h"

namespace miradel {

namespace {

// A workbook written to a temporary name and renamed into place once closed.
class Workbook {
  public:
    explicit Workbook(const std::filesystem::path& file)
        : file_(file), temporary_(file.string() + ".part") {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows go straight to disk: any count fits
        options.use_zip64 = LXW_TRUE;
        book_ = workbook_new_opt(temporary_.c_str(), &options);
        if (book_ == nullptr) {
            error_ = "cannot create " + temporary_.string();
        }
    }
    // If Finish never ran, the book is closed here. The error from removing the temporary file is
    // ignored, because after a successful rename there is no temporary file left to remove.
    ~Workbook() {
        if (book_ != nullptr) {
            workbook_close(book_);
        }
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    bool Ok() const { return error_.empty(); }
    lxw_workbook* Book() { return book_; }
    // Each call adds a new format to the book; a null number keeps the default number format.
    lxw_format* Format(const char* number, bool bold = false) {
        lxw_format* format = workbook_add_format(book_);
        if (number != nullptr) {
            format_set_num_format(format, number);
        }
        if (bold) {
            format_set_bold(format);
        }
        return format;
    }
    // Closes the book and puts it in place; "" or what failed.
    std::string Finish() {
        if (!error_.empty()) {
            return error_;
        }
        const lxw_error closed = workbook_close(book_);
        // Clearing book_ keeps the destructor from closing the book a second time.
        book_ = nullptr;
        if (closed != LXW_NO_ERROR) {
            return std::string("xlsx: ") + lxw_strerror(closed);
        }
        std::error_code ec;
        // The rename puts the finished workbook at the target name, replacing an earlier file
        // there.
        std::filesystem::rename(temporary_, file_, ec);
        return ec ? "cannot write " + file_.string() + ": " + ec.message() : std::string();
    }

  private:
    std::filesystem::path file_;
    std::filesystem::path temporary_;
    lxw_workbook* book_ = nullptr;
    std::string error_;
};

double Money(const std::string& text) {
    // For example, 1250 hundredths becomes 12.5, which the "0.00" format shows as 12.50.
    return static_cast<double>(ChargeHundredths(text)) / 100.0;
}

// A duration as the spreadsheet keeps times: a fraction of a day.
double Days(int64_t seconds) {
    // 90 seconds becomes 90 / 86400 ≈ 0.00104, which "[mm]:ss" shows as 01:30; the brackets let
    // minutes pass 59, so 3700 seconds shows as 61:40.
    return static_cast<double>(seconds) / 86400.0;
}

// Each pair is a column title and a width. The bold titles fill row 0, and freezing there keeps
// them in view while scrolling.
void Header(lxw_worksheet* sheet, const std::vector<std::pair<const char*, double>>& columns,
            lxw_format* bold) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        worksheet_set_column(sheet, column, column, columns[c].second, nullptr);
        worksheet_write_string(sheet, 0, column, columns[c].first, bold);
    }
    worksheet_freeze_panes(sheet, 1, 0);
}

}  // namespace

std::filesystem::path SpreadsheetTwin(const std::filesystem::path& textFile) {
    std::filesystem::path twin = textFile;
    twin.replace_extension(".xlsx");
    return twin;
}

void OfferSpreadsheet(ExportOutcome& outcome,
                      const std::function<std::string(const std::filesystem::path&)>& workbook,
                      AppConfig& config, OperatorPrompt& ask) {
    // Nothing happens unless the "Сводки в Excel" setting is on.
    if (!config.Get(appcfg::kSummariesToSpreadsheet)) {
        return;
    }
    // An export that is already a workbook is named as it is, with no twin.
    if (outcome.file.extension() == ".xlsx") {
        outcome.spreadsheet = outcome.file;
        return;
    }
    const std::filesystem::path twin = SpreadsheetTwin(outcome.file);
    // A twin that fails is reported with an error prompt, and outcome.spreadsheet stays unset.
    if (const std::string failed = workbook(twin); !failed.empty()) {
        ask.Ask(
            {kExportCannotOpen, kExportCannotOpenCaption, PromptButtons::Ok, PromptIcon::Error});
        return;
    }
    outcome.spreadsheet = twin;
}

std::string WriteCallSummaryXlsx(const std::filesystem::path& file,
                                 const std::vector<CallRecord>& rows) {
    Workbook book(file);
    if (!book.Ok()) {
        // When the book could not be created, Finish returns that error.
        return book.Finish();
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book.Book(), "Сводка звонков");
    lxw_format* bold = book.Format(nullptr, true);
    lxw_format* money = book.Format("0.00");
    lxw_format* duration = book.Format("[mm]:ss");
    lxw_format* date = book.Format("dd.mm.yyyy");
    lxw_format* time = book.Format("hh:mm:ss");
    Header(sheet,
           {{"Кабина", 8},
            {"Оператор", 10},
            {"Набранный номер", 22},
            {"Квитанция", 11},
            {"Продолж.", 10},
            {"Тариф", 8},
            {"Стоимость", 11},
            {"Остаток", 10},
            {"Дата", 11},
            {"Время", 10}},
           bold);
    lxw_row_t r = 1;
    for (const CallRecord& row : rows) {
        worksheet_write_number(sheet, r, 0, row.booth, nullptr);
        worksheet_write_number(sheet, r, 1, row.operatorNumber, nullptr);
        worksheet_write_string(sheet, r, 2, row.dialled.c_str(), nullptr);
        worksheet_write_number(sheet, r, 3, row.ticket, nullptr);
        worksheet_write_number(sheet, r, 4, Days(DurationSeconds(row.duration)), duration);
        worksheet_write_number(sheet, r, 5, Money(row.tariff), money);
        worksheet_write_number(sheet, r, 6, Money(row.charge), money);
        worksheet_write_number(sheet, r, 7, Money(row.rest), money);
        // An invalid date or time leaves its cell empty rather than writing a number.
        if (row.date.Valid()) {
            lxw_datetime day{row.date.year, row.date.month, row.date.day, 0, 0, 0};
            worksheet_write_datetime(sheet, r, 8, &day, date);
        }
        if (row.time.Valid()) {
            // 10:30:00 gives 37800 / 86400 = 0.4375, shown as 10:30:00 by "hh:mm:ss".
            worksheet_write_number(
                sheet, r, 9, Days(row.time.hour * 3600 + row.time.minute * 60 + row.time.second),
                time);
        }
        ++r;
    }
    return book.Finish();
}

std::string WriteOfficeReportXlsx(const std::filesystem::path& file,
                                  const std::vector<OfficeReportRow>& rows, const CallTotals& grand,
                                  const std::string& totalName) {
    Workbook book(file);
    if (!book.Ok()) {
        return book.Finish();
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book.Book(), "Отчет АПП");
    lxw_format* bold = book.Format(nullptr, true);
    lxw_format* money = book.Format("0.00");
    lxw_format* duration = book.Format("[h]:mm:ss");
    lxw_format* boldMoney = book.Format("0.00", true);
    lxw_format* boldDuration = book.Format("[h]:mm:ss", true);
    Header(sheet, {{"Направление", 24}, {"К-во переговоров", 17}, {"Продолж.", 12}, {"Сумма", 12}},
           bold);
    lxw_row_t r = 1;
    // Writes one row and moves r down. On the total row every cell is bold, and the bold formats
    // keep the duration and money number formats.
    auto line = [&](const std::string& name, const CallTotals& totals, bool total) {
        worksheet_write_string(sheet, r, 0, name.c_str(), total ? bold : nullptr);
        worksheet_write_number(sheet, r, 1, static_cast<double>(totals.count),
                               total ? bold : nullptr);
        worksheet_write_number(sheet, r, 2, Days(totals.seconds), total ? boldDuration : duration);
        worksheet_write_number(sheet, r, 3, static_cast<double>(totals.hundredths) / 100.0,
                               total ? boldMoney : money);
        ++r;
    };
    for (const OfficeReportRow& row : rows) {
        line(row.name, row.totals, false);
    }
    // The grand total comes last under totalName, after all direction rows.
    line(totalName, grand, true);
    return book.Finish();
}

}  // namespace miradel
