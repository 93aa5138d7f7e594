#pragma once
// The report windows' inputs: the dates and times of the period and the three optional
// criteria ("Поиск по номеру оператора", "Поиск по номеру кабины", "Поиск по № квитанции"),
// each with its "Включить" box. It edits the model's criteria as typed and shows them back
// (the search clears the boxes a higher criterion overrides).
#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

#include "reports/CallCriteria.h"

namespace miradel {

class CriteriaPanel : public QWidget {
    Q_OBJECT

  public:
    explicit CriteriaPanel(QWidget* parent = nullptr);

    void Show(const CallCriteria& criteria);
    // The criteria as typed, over `criteria` (the fields the panel does not edit stay).
    void Take(CallCriteria& criteria) const;

    QLineEdit* BeginDate() const { return beginDate_; }
    QCheckBox* ReceiptsBox() const { return byReceipts_; }

  private:
    QLineEdit* beginDate_;
    QLineEdit* beginTime_;
    QLineEdit* endDate_;
    QLineEdit* endTime_;
    QCheckBox* byOperator_;
    QLineEdit* operatorNumber_;
    QCheckBox* byBooth_;
    QLineEdit* boothNumber_;
    QCheckBox* byReceipts_;
    QLineEdit* receiptFrom_;
    QLineEdit* receiptTo_;
};

}  // namespace miradel
