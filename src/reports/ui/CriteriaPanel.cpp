/*
 * Builds the criteria inputs and copies them to and from a CallCriteria. Show and Take mirror each
 * other field by field. The windows call Take before a search and Show after it, so the panel
 * displays the criteria the model ended up with, including boxes the search cleared.
 */
#include "reports/ui/CriteriaPanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace miradel {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Only the time fields get a mask here. "99:99" requires four digits around a fixed colon.
QLineEdit* Edit(QWidget* parent, const char* name, const char* mask = nullptr) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (mask != nullptr) {
        edit->setInputMask(mask);
    }
    return edit;
}

}  // namespace

CriteriaPanel::CriteriaPanel(QWidget* parent)
    : QWidget(parent),
      beginDate_(Edit(this, "beginDate")),
      beginTime_(Edit(this, "beginTime", "99:99")),
      endDate_(Edit(this, "endDate")),
      endTime_(Edit(this, "endTime", "99:99")),
      byOperator_(new QCheckBox("Включить", this)),
      operatorNumber_(Edit(this, "operatorNumber")),
      byBooth_(new QCheckBox("Включить", this)),
      boothNumber_(Edit(this, "boothNumber")),
      byReceipts_(new QCheckBox("Включить", this)),
      receiptFrom_(Edit(this, "receiptFrom")),
      receiptTo_(Edit(this, "receiptTo")) {
    byOperator_->setObjectName("byOperator");
    byBooth_->setObjectName("byBooth");
    byReceipts_->setObjectName("byReceipts");
    // Widths are measured in the edit's current font, so they grow with a large font. The extra 16
    // pixels leave room for the frame.
    const int dateWidth = beginDate_->fontMetrics().horizontalAdvance("00.00.00000") + 16;
    const int timeWidth = beginTime_->fontMetrics().horizontalAdvance("00:000") + 16;
    for (QLineEdit* edit : {beginDate_, endDate_}) {
        edit->setFixedWidth(dateWidth);
    }
    for (QLineEdit* edit : {beginTime_, endTime_}) {
        edit->setFixedWidth(timeWidth);
    }
    // The number fields share the date width, so the four groups line up.
    for (QLineEdit* edit : {operatorNumber_, boothNumber_, receiptFrom_, receiptTo_}) {
        edit->setFixedWidth(dateWidth);
    }

    auto* period = new QGroupBox("Период", this);
    auto* dates = new QGridLayout(period);
    dates->addWidget(new QLabel("С", period), 0, 0);
    dates->addWidget(beginDate_, 0, 1);
    dates->addWidget(beginTime_, 0, 2);
    dates->addWidget(new QLabel("По", period), 1, 0);
    dates->addWidget(endDate_, 1, 1);
    dates->addWidget(endTime_, 1, 2);

    // The "Включить" box spans both columns of row 0, with the caption and its field on row 1. A
    // second caption and field go on row 2 only when b is given, and captionB is read only then.
    auto group = [this](const char* title, QCheckBox* box, QWidget* a, const char* caption,
                        QWidget* b = nullptr, const char* captionB = nullptr) {
        auto* frame = new QGroupBox(title, this);
        auto* grid = new QGridLayout(frame);
        grid->addWidget(box, 0, 0, 1, 2);
        grid->addWidget(new QLabel(caption, frame), 1, 0);
        grid->addWidget(a, 1, 1);
        if (b != nullptr) {
            grid->addWidget(new QLabel(captionB, frame), 2, 0);
            grid->addWidget(b, 2, 1);
        }
        return frame;
    };
    // Two rows of two, so the window fits a small screen in a large font.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(period, 0, 0);
    layout->addWidget(group("Поиск по № квитанции", byReceipts_, receiptFrom_, "От № квитанции",
                            receiptTo_, "До № квитанции"),
                      0, 1);
    layout->addWidget(group("Поиск по номеру оператора", byOperator_, operatorNumber_, "Номер"), 1,
                      0);
    layout->addWidget(group("Поиск по номеру кабины", byBooth_, boothNumber_, "Номер"), 1, 1);
    // Column 2 holds no widget. Stretching it gives the spare width to the right, so the two group
    // columns keep their size.
    layout->setColumnStretch(2, 1);
}

void CriteriaPanel::Show(const CallCriteria& c) {
    // Every text is set, including those of unchecked criteria, so a number stays visible after
    // its box is cleared.
    beginDate_->setText(Text(c.beginDate));
    beginTime_->setText(Text(c.beginTime));
    endDate_->setText(Text(c.endDate));
    endTime_->setText(Text(c.endTime));
    byOperator_->setChecked(c.byOperator);
    operatorNumber_->setText(Text(c.operatorNumber));
    byBooth_->setChecked(c.byBooth);
    boothNumber_->setText(Text(c.boothNumber));
    byReceipts_->setChecked(c.byReceipts);
    receiptFrom_->setText(Text(c.receiptFrom));
    receiptTo_->setText(Text(c.receiptTo));
}

// Texts are taken even when their box is unchecked. toStdString yields UTF-8.
void CriteriaPanel::Take(CallCriteria& c) const {
    c.beginDate = beginDate_->text().toStdString();
    c.beginTime = beginTime_->text().toStdString();
    c.endDate = endDate_->text().toStdString();
    c.endTime = endTime_->text().toStdString();
    c.byOperator = byOperator_->isChecked();
    c.operatorNumber = operatorNumber_->text().toStdString();
    c.byBooth = byBooth_->isChecked();
    c.boothNumber = boothNumber_->text().toStdString();
    c.byReceipts = byReceipts_->isChecked();
    c.receiptFrom = receiptFrom_->text().toStdString();
    c.receiptTo = receiptTo_->text().toStdString();
}

}  // namespace miradel
