/*
 * Draws one booth panel: a tool button with a state picture and caption, set between a name label
 * and a money label, all filled by Show from a BoothView. A click on the button, or a left click
 * on either label, emits the panel's Clicked signal with its zero-based index. Text too wide for
 * the panel is shrunk in half-point steps, and the icon is reloaded only when the picture number
 * changes.
 */
#include "app/ui/BoothPanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <array>

namespace miradel {
namespace {

// Picture numbers index this table, so only 0 to 10 name a picture; PictureResource returns empty
// for any other number.
constexpr std::array<const char*, 11> kPictureNames = {
    "TLF_NO",    "TLF_EMPTY",   "TLF_ISH", "TLF_NABOR",  "TLF_RAZG",    "TLF_RING",
    "TLF_ALARM", "TLF_NOAVANS", "TLF_15",  "TLF_LAST30", "TLF_STOPPED",
};

// Colour::Default gives an empty name, which StyleOf leaves out of the sheet, so the widget keeps
// its inherited colour.
QString ColourName(Colour colour) {
    switch (colour) {
        case Colour::Black:
            return "black";
        case Colour::Green:
            return "green";
        case Colour::Blue:
            return "blue";
        case Colour::Navy:
            return "navy";
        case Colour::Red:
            return "red";
        case Colour::MenuBackground:
            return "palette(window)";
        case Colour::Default:
            break;
    }
    return {};
}

QString StyleOf(const DisplayElement& e) {
    QString style;
    if (const QString c = ColourName(e.textColour); !c.isEmpty()) {
        style += "color: " + c + ";";
    }
    if (const QString c = ColourName(e.background); !c.isEmpty()) {
        style += "background-color: " + c + ";";
    }
    return style;
}

// A text wider than the panel (an eleven-digit number) gets a smaller font rather than losing
// its last characters.
void FitText(QWidget* widget, const QString& text, int width) {
    QFont font = QApplication::font(widget);
    // For example, a 9-point text too wide at 9 is tried at 8.5, then 8.0, and so on. The loop
    // stops at the first size that fits or once the size is down to 6 points, so a very long text
    // can still overflow at 6.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(text) > width) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    widget->setFont(font);
}

void ShowLabel(QLabel* label, const DisplayElement& e) {
    label->setText(QString::fromStdString(e.text));
    // The label's parent is the panel; the six pixels cover the layout's 2-pixel margins on each
    // side plus a little room.
    FitText(label, label->text(), label->parentWidget()->width() - 6);
    label->setStyleSheet(StyleOf(e));
    label->setAlignment(e.align == Align::Left ? Qt::AlignLeft | Qt::AlignVCenter
                                               : Qt::AlignCenter);
    label->setToolTip(QString::fromStdString(e.hint));
    label->setVisible(e.visible);
}

// A label that reports a click as the panel's button does.
class ClickLabel : public QLabel {
  public:
    ClickLabel(BoothPanel* panel) : QLabel(panel), panel_(panel) {}

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            // The signal is emitted on the panel itself, so whatever is connected to Clicked sees
            // a label click exactly as a button click.
            emit panel_->Clicked(panel_->Panel());
        }
    }

  private:
    BoothPanel* panel_;
};

}  // namespace

QString PictureResource(int picture) {
    if (picture < 0 || picture >= int(kPictureNames.size())) {
        return {};
    }
    return QString(":/pictures/") + kPictureNames[picture];
}

BoothPanel::BoothPanel(int panel, QWidget* parent)
    : QWidget(parent),
      panel_(panel),
      button_(new QToolButton(this)),
      name_(new ClickLabel(this)),
      money_(new ClickLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(name_);
    layout->addWidget(button_, 1);
    layout->addWidget(money_);
    button_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button_->setIconSize(QSize(48, 48));
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button_->setText("выключен");
    // The panel is numbered from zero internally, while its texts count from one.
    button_->setToolTip("Внести аванс или рассчитать кабину - " + QString::number(panel + 1));
    name_->setText("автомат " + QString::number(panel + 1));
    money_->setText("0.00");
    // The width is 4 pixels short of kPanelStep, so neighbouring panels do not touch.
    setFixedSize(kPanelStep - 4, 120);
    connect(button_, &QToolButton::clicked, this, [this] { emit Clicked(panel_); });
}

void BoothPanel::Show(const BoothView& view) {
    // Counted on every call, even when nothing in the view changed.
    ++shownViews_;
    button_->setText(QString::fromStdString(view.button.text));
    // The caption under the picture, whole: the button's width less its margins and frame.
    const QMargins margins = layout()->contentsMargins();
    const QStyle* style = button_->style();
    const int buttonMargins =
        style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button_) +
        2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button_);
    FitText(button_, button_->text(), width() - margins.left() - margins.right() - buttonMargins);
    // An empty hint keeps the previous tooltip, which at first is the one set in the constructor.
    if (!view.button.hint.empty()) {
        button_->setToolTip(QString::fromStdString(view.button.hint));
    }
    // picture_ starts at -2, so the first view with another number sets the icon; an out-of-range
    // number clears it.
    if (view.button.picture != picture_) {
        picture_ = view.button.picture;
        const QString resource = PictureResource(picture_);
        button_->setIcon(resource.isEmpty() ? QIcon() : QIcon(resource));
    }
    button_->setVisible(view.button.visible);
    ShowLabel(name_, view.nameLabel);
    ShowLabel(money_, view.moneyLabel);
}

}  // namespace miradel
