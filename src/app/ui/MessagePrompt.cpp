#include "app/ui/MessagePrompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <future>
#include <memory>

#include "app/ui/Modality.h"

namespace miradel {
namespace {

QMessageBox::StandardButtons ButtonsOf(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::Ok:
            return QMessageBox::Ok;
        case PromptButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case PromptButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case PromptButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case PromptButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

PromptAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Retry:
            return PromptAnswer::Retry;
        default:
            break;
    }
    return PromptAnswer::Cancel;
}

}  // namespace

PromptAnswer FirstAnswer(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::Ok:
        case PromptButtons::OkCancel:
            return PromptAnswer::Ok;
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Yes;
        case PromptButtons::RetryCancel:
            return PromptAnswer::Retry;
    }
    return PromptAnswer::Ok;
}

namespace {
// Boxes of other threads' questions now on screen (window thread only).
int openQuestions = 0;
}  // namespace

void PumpWhileWaiting() {
    // The operator's clicks and keys wait for the engine, so no command starts inside
    // another; only an open question box (modal: no other window of the office takes input then)
    // must hear its click, or the engine it belongs to would wait for ever.
    QCoreApplication::processEvents(
        openQuestions > 0 ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 5);
}

PromptAnswer MessagePrompt::Ask(const PromptRequest& request) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || autoAnswer_) {
        return FirstAnswer(request.buttons);
    }
    if (QThread::currentThread() == app->thread()) {
        QMessageBox box(IconOf(request.icon), QString::fromStdString(request.caption),
                        QString::fromStdString(request.text), ButtonsOf(request.buttons),
                        parent_.data());
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        MakeModalToOwner(box);
        return AnswerOf(box.exec());
    }
    // The engine waits for the operator's answer. Only a window thread that can never show
    // the box (it waits for this very thread in a place that runs no events, e.g. a worker
    // being stopped at exit) makes the wait end, after kOtherThreadQuestionWait, with the
    // box's first button.
    auto answer = std::make_shared<std::promise<PromptAnswer>>();
    std::future<PromptAnswer> future = answer->get_future();
    AskLater(request, [answer](PromptAnswer given) { answer->set_value(given); });
    if (future.wait_for(kOtherThreadQuestionWait) == std::future_status::ready) {
        return future.get();
    }
    return FirstAnswer(request.buttons);
}

std::function<void(const std::string& note)> EngineerNotes(MessagePrompt& prompt) {
    return [&prompt](const std::string& note) {
        prompt.AskLater({note, "Miradel", PromptButtons::Ok, PromptIcon::Warning},
                        [](PromptAnswer) {});
    };
}

void MessagePrompt::AskLater(const PromptRequest& request,
                             std::function<void(PromptAnswer)> answered) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || autoAnswer_) {
        answered(FirstAnswer(request.buttons));
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [parent = parent_, request, answered = std::move(answered)] {
            auto* box = new QMessageBox(
                IconOf(request.icon), QString::fromStdString(request.caption),
                QString::fromStdString(request.text), ButtonsOf(request.buttons), parent.data());
            box->setAttribute(Qt::WA_DeleteOnClose);
            MakeModalToOwner(*box);
            box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            ++openQuestions;
            QObject::connect(box, &QMessageBox::finished, box, [box, answered](int) {
                --openQuestions;
                answered(AnswerOf(box->standardButton(box->clickedButton())));
            });
            box->show();
        },
        Qt::QueuedConnection);
}

}  // namespace miradel
