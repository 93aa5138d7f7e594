#pragma once
// "Протокол работы фискального принтера" over FiscalProtocolViewerModel: the two dates and
// "Поиск", the protocol's rows (an operation that failed in red), the documents the register
// kept refusing with their text, "Повторить" and "Удалить", and "Закрыть".
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <functional>

#include "common/OperatorPrompt.h"
#include "module/WindowRoute.h"
#include "printing/FiscalProtocolViewer.h"

namespace miradel {

class FiscalProtocolWindow : public QDialog {
    Q_OBJECT

  public:
    FiscalProtocolWindow(FiscalProtocolViewerModel& model, OperatorPrompt& prompt,
                         QWidget* parent = nullptr);

    QLineEdit* From() const { return from_; }
    QLineEdit* To() const { return to_; }
    QTableWidget* Rows() const { return rows_; }
    QTableWidget* SetAside() const { return setAside_; }
    void Search();

  private:
    void ShowRows();
    void ShowSetAside();
    void SetAsideAction(bool retry);

    FiscalProtocolViewerModel& model_;
    OperatorPrompt& prompt_;
    QLineEdit* from_;
    QLineEdit* to_;
    QTableWidget* rows_;
    QTableWidget* setAside_;
    QPlainTextEdit* document_;
};

// Registers the window by its model's type.
void RegisterFiscalProtocolWindow(WindowRoute& views, OperatorPrompt& prompt,
                                  std::function<QWidget*()> parent);

}  // namespace miradel
