/*
 * Declares the four dial-around dialog classes, each built around one model; all except the
 * information window also take an OperatorPrompt for the model's messages. The settings,
 * correction and report dialogs hold their models by reference, so a model must outlive its
 * dialog, while the information dialog owns its model by value. Widget pointers are children of
 * the dialog and are deleted with it.
 */
#pragma once
// The dial-around dialogs, each showing its model and forwarding what the operator does.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <array>

#include "common/OperatorPrompt.h"
#include "services/around/AroundCorrectionModel.h"
#include "services/around/AroundInfoModel.h"
#include "services/around/AroundReportModel.h"
#include "services/around/AroundSettingsModel.h"

namespace miradel {

class AroundSettingsDialog : public QDialog {
  public:
    AroundSettingsDialog(AroundSettingsModel& model, OperatorPrompt& prompt, QWidget* parent);
    void Apply();

  private:
    AroundSettingsModel& model_;
    OperatorPrompt& prompt_;
    QLineEdit* answer_;
    QLineEdit* pause_;
    // One box per hour, indexed by the hour from 0 to 23.
    std::array<QCheckBox*, 24> hours_{};
    QCheckBox* only_;
    QLineEdit* allowed_;
    QCheckBox* test_;
    QLineEdit* testNumber_;
    QLineEdit* file_;
};

// Not modal: the main window goes on while it shows; the run refreshes it.
class AroundInfoDialog : public QDialog {
  public:
    AroundInfoDialog(AroundInfoModel model, QWidget* parent);

  private:
    void Refresh();

    // Declared before file_, whose initializer reads it.
    AroundInfoModel model_;
    std::array<QLabel*, 5> lines_{};
    QLineEdit* file_;
    QPushButton* apply_;
    QTimer timer_;
};

class AroundCorrectionDialog : public QDialog {
  public:
    AroundCorrectionDialog(AroundCorrectionModel& model, OperatorPrompt& prompt, QWidget* parent);

  private:
    void Fill();
    void Search();

    AroundCorrectionModel& model_;
    OperatorPrompt& prompt_;
    QTableWidget* grid_;
    QLineEdit* number_;
};

class AroundReportDialog : public QDialog {
  public:
    AroundReportDialog(AroundReportModel& model, OperatorPrompt& prompt, QWidget* parent);

  private:
    void Fill();
    void Search();

    AroundReportModel& model_;
    OperatorPrompt& prompt_;
    QLineEdit* from_;
    QLineEdit* to_;
    QCheckBox* byNumber_;
    QLineEdit* number_;
    QTableWidget* grid_;
};

}  // namespace miradel
