#include "BoothSimulatorWindow.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace miradel::office {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

BoothSimulatorWindow::BoothSimulatorWindow(kabsim::SimulatedClients& clients, LineReader readLine,
                                           kabsim::SimulatedKeypad* keypad,
                                           TerminalReader readTerminal, QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(clients),
      readLine_(std::move(readLine)),
      readTerminal_(std::move(readTerminal)),
      terminal_(new QLabel(this)),
      booth_(new QComboBox(this)),
      digits_(new QLineEdit(this)),
      status_(new QLabel(this)) {
    model_.SetKeypad(keypad);
    setWindowTitle(FromUtf8(kabsim::BoothSimulatorModel::kTitle));

    auto* banner = new QLabel(FromUtf8(kabsim::BoothSimulatorModel::kBanner), this);
    banner->setWordWrap(true);
    banner->setFrameShape(QFrame::StyledPanel);
    banner->setStyleSheet("QLabel { background: #fff3c4; padding: 4px; }");

    for (int n = 1; n <= kabsim::BoothSimulatorModel::kBooths; ++n) {
        booth_->addItem(QString("Booth %1").arg(n), n);
    }
    digits_->setPlaceholderText("digits to dial");
    auto* lift = new QPushButton("Lift handset", this);
    auto* dial = new QPushButton("Dial", this);
    auto* answer = new QPushButton("Answer", this);
    auto* hangUp = new QPushButton("Hang up", this);
    auto* inductor = new QPushButton("Turn inductor", this);
    auto* ring = new QPushButton("Ring", this);
    ring->setToolTip("The booth's line rings: an incoming call on a universal or fax booth");
    auto* faxIn = new QPushButton("Fax in", this);
    faxIn->setToolTip(QString("A fax of %1 s comes in on the booth's line")
                          .arg(kabsim::BoothSimulatorModel::kFaxInSeconds));
    status_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Booth:", this), 0, 0);
    grid->addWidget(booth_, 0, 1);
    grid->addWidget(new QLabel("Dial:", this), 1, 0);
    grid->addWidget(digits_, 1, 1);
    grid->addWidget(dial, 1, 2);
    auto* keypadDial = new QPushButton("Dial by keypad (DTMF)", this);
    keypadDial->setEnabled(model_.HasKeypad());
    grid->addWidget(keypadDial, 1, 3);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {lift, answer, hangUp, inductor, ring, faxIn}) {
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    layout->addWidget(status_);
    // The booth's LCD terminal and lamp as the terminal-line simulator decoded them.
    terminal_->setVisible(static_cast<bool>(readTerminal_));
    terminal_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    terminal_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(terminal_);
    // Room for a long status (three lines) from the start, and a window exactly as large as
    // its contents at their width: the wrapped texts are whole and a longer status moves no
    // button.
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // never widens it
    status_->setMinimumHeight(3 * status_->fontMetrics().lineSpacing());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(booth_, &QComboBox::currentIndexChanged, this, [this](int) {
        model_.SelectBooth(booth_->currentData().toInt());
        RefreshStatus();
    });
    connect(digits_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.SetDialText(text.toStdString()); });
    connect(digits_, &QLineEdit::returnPressed, this, [this] { model_.Dial(); });
    connect(dial, &QPushButton::clicked, this, [this] { model_.Dial(); });
    connect(keypadDial, &QPushButton::clicked, this, [this] { model_.DialByKeypad(); });
    connect(lift, &QPushButton::clicked, this, [this] { model_.Lift(); });
    connect(answer, &QPushButton::clicked, this, [this] { model_.Answer(); });
    connect(hangUp, &QPushButton::clicked, this, [this] { model_.HangUp(); });
    connect(inductor, &QPushButton::clicked, this, [this] { model_.Inductor(); });
    connect(ring, &QPushButton::clicked, this, [this] { model_.Ring(); });
    connect(faxIn, &QPushButton::clicked, this, [this] { model_.FaxIn(); });
    connect(&refresh_, &QTimer::timeout, this, &BoothSimulatorWindow::RefreshStatus);
    refresh_.setInterval(kRefreshMs);  // the first reading comes when the window is shown
}

void BoothSimulatorWindow::PlaceBeside(QWidget& owner) {
    // A window manager's frame, until it has framed the owner: borders and a title bar.
    constexpr QMargins kEstimatedFrame(2, 28, 2, 6);
    constexpr int kGap = 8;
    const QRect inner = owner.geometry();
    QRect outer = owner.frameGeometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.isNull()) {
        frame = kEstimatedFrame;
        outer = inner.marginsAdded(frame);
    }
    adjustSize();  // the size its layout fixes
    const QRect screen =
        (owner.screen() != nullptr ? owner.screen() : this->screen())->availableGeometry();
    const kabsim::WindowArrangement place = kabsim::ArrangeBeside(
        {outer.x(), outer.y(), outer.width(), outer.height()},
        width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom(),
        {screen.x(), screen.y(), screen.width(), screen.height()}, kGap);
    // The owner too is put where the arrangement has it, also when that is where it stands:
    // a window manager that has not placed it yet would otherwise place it by its own rule.
    owner.move(place.owner.x, place.owner.y);
    move(place.window.x, place.window.y);
}

void BoothSimulatorWindow::RefreshStatus() {
    if (readLine_) {
        model_.ShowLine(readLine_(model_.Line()));
    }
    status_->setText(FromUtf8(model_.Status()));
    if (readTerminal_) {
        model_.ShowTerminal(readTerminal_(model_.Line()));
        terminal_->setText(FromUtf8(model_.TerminalText()));
    }
}

void BoothSimulatorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RefreshStatus();
    refresh_.start();
}

void BoothSimulatorWindow::hideEvent(QHideEvent* event) {
    refresh_.stop();  // nobody looks: no reading of the simulator
    QWidget::hideEvent(event);
}

}  // namespace miradel::office
