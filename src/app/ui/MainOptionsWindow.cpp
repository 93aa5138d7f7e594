#include "app/ui/MainOptionsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <map>

#include "app/ui/Modality.h"

namespace miradel {

namespace {

QString Q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A page with more loose controls than this takes them in two columns.
constexpr std::size_t kLooseRowsInOneColumn = 12;

// A page that scrolls when the screen is too low for it, and otherwise asks for its whole
// size (a plain scroll area asks for a fraction of it).
class PageScroll final : public QScrollArea {
  public:
    explicit PageScroll(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override {
        const int bar = verticalScrollBar()->sizeHint().width();
        return widget() == nullptr ? QScrollArea::sizeHint() : widget()->sizeHint() + QSize(bar, 0);
    }
    QSize minimumSizeHint() const override {
        // As wide as the page, so that only its height ever scrolls.
        const QSize page = widget() == nullptr ? QSize() : widget()->minimumSizeHint();
        return {page.width() + verticalScrollBar()->sizeHint().width(),
                QScrollArea::minimumSizeHint().height()};
    }
};

}  // namespace

MainOptionsWindow::MainOptionsWindow(MainOptionsModel& model, QWidget* parent)
    : QDialog(parent),
      model_(model),
      pages_(new QTabWidget(this)),
      apply_(new QPushButton("Применить", this)),
      cancel_(new QPushButton("Отмена", this)) {
    setWindowTitle(Q(kMainOptionsTitle));
    MakeModalToOwner(*this);

    // One page per tab; on each page the loose controls first, then one frame per group. A
    // page with many loose controls takes them in two columns, its groups under the second,
    // so that a 1024×768 screen shows the whole page.
    std::vector<std::vector<std::size_t>> loose(kOptionsPageCount);
    for (std::size_t i = 0; i < model_.Controls().size(); ++i) {
        const OptionControl& c = model_.Controls()[i];
        if (c.group.empty()) {
            loose[static_cast<int>(c.page)].push_back(i);
        }
    }
    std::vector<QVBoxLayout*> groupColumn(kOptionsPageCount);
    std::vector<QFormLayout*> firstForm(kOptionsPageCount);
    std::vector<QFormLayout*> secondForm(kOptionsPageCount);
    for (int p = 0; p < kOptionsPageCount; ++p) {
        auto* scroll = new PageScroll(pages_);
        auto* page = new QWidget(scroll);
        auto* columns = new QHBoxLayout(page);
        auto* left = new QVBoxLayout;
        firstForm[p] = new QFormLayout;
        left->addLayout(firstForm[p]);
        columns->addLayout(left, 1);
        groupColumn[p] = left;
        secondForm[p] = firstForm[p];
        if (loose[p].size() > kLooseRowsInOneColumn) {
            auto* right = new QVBoxLayout;
            secondForm[p] = new QFormLayout;
            right->addLayout(secondForm[p]);
            columns->addSpacing(12);
            columns->addLayout(right, 1);
            groupColumn[p] = right;
            left->addStretch();
        }
        scroll->setWidget(page);
        pages_->addTab(scroll, Q(OptionsPageName(static_cast<OptionsPage>(p))));
    }
    std::vector<std::map<std::string, QFormLayout*>> groups(kOptionsPageCount);
    std::vector<std::size_t> placed(kOptionsPageCount, 0);
    const auto& controls = model_.Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const OptionControl& c = controls[i];
        const int p = static_cast<int>(c.page);
        QFormLayout* form = nullptr;
        if (!c.group.empty()) {
            auto& frame = groups[p][c.group];
            if (!frame) {
                auto* box = new QGroupBox(Q(c.group), pages_->widget(p));
                frame = new QFormLayout(box);
                groupColumn[p]->addWidget(box);
            }
            form = frame;
        } else {
            const std::size_t half = (loose[p].size() + 1) / 2;
            form = placed[p]++ < half ? firstForm[p] : secondForm[p];
        }
        QWidget* widget = MakeControl(i);
        widgets_.push_back(widget);
        if (c.kind == OptionKind::kCheck) {
            form->addRow(widget);
        } else {
            form->addRow(new QLabel(Q(c.caption)), widget);
        }
    }
    for (QVBoxLayout* column : groupColumn) {
        column->addStretch();
    }
    for (int p = 0; p < kOptionsPageCount; ++p) {
        // The columns ask their forms again, now that the rows are in.
        static_cast<QScrollArea*>(pages_->widget(p))->widget()->layout()->invalidate();
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {apply_, cancel_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    // The whole of the tallest page when the screen has room for it, else as much as fits with
    // the title bar and a desktop panel; the pages scroll.
    const QRect screen =
        (parent != nullptr ? parent->screen() : this->screen())->availableGeometry();
    constexpr int kFrameAndPanel = 64;
    resize(sizeHint().boundedTo(screen.size() - QSize(0, kFrameAndPanel)));

    connect(apply_, &QPushButton::clicked, this, &MainOptionsWindow::accept);
    connect(cancel_, &QPushButton::clicked, this, &MainOptionsWindow::reject);
    ShowModel();
}

QWidget* MainOptionsWindow::ControlWidget(std::size_t control) const {
    return control < widgets_.size() ? widgets_[control] : nullptr;
}

QWidget* MainOptionsWindow::MakeControl(std::size_t i) {
    const OptionControl& c = model_.Controls()[i];
    switch (c.kind) {
        case OptionKind::kCheck: {
            auto* box = new QCheckBox(Q(c.caption), this);
            connect(box, &QCheckBox::clicked, this, [this, i](bool checked) {
                model_.SetChecked(i, checked);
                ShowModel();
            });
            return box;
        }
        case OptionKind::kChoice: {
            auto* list = new QComboBox(this);
            for (const std::string& text : c.choices) {
                list->addItem(Q(text));
            }
            connect(list, &QComboBox::activated, this, [this, i](int index) {
                model_.SetChoice(i, index);
                ShowModel();
            });
            return list;
        }
        default: {
            auto* edit = new QLineEdit(this);
            if (c.kind == OptionKind::kText) {
                edit->setToolTip(QString("Поле вмещает %1 симв.; более длинный текст при "
                                         "применении обрезается.")
                                     .arg(c.TextCapacity()));
            }
            connect(edit, &QLineEdit::textEdited, this,
                    [this, i](const QString& text) { model_.SetText(i, text.toStdString()); });
            return edit;
        }
    }
}

void MainOptionsWindow::ShowModel() {
    const auto& controls = model_.Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const OptionState& s = model_.State(i);
        QWidget* widget = widgets_[i];
        const QSignalBlocker quiet(widget);
        widget->setEnabled(s.enabled);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(s.checked);
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            list->setCurrentIndex(s.choice);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            const QString text = QString::fromStdString(s.text);
            if (controls[i].digits > 0) {
                // The width holds what the operator types; a wider stored value still shows
                // whole rather than being cut by the edit.
                edit->setMaxLength(std::max<int>(controls[i].digits, int(text.size())));
            }
            if (edit->text() != text) {
                edit->setText(text);
            }
        }
    }
}

}  // namespace miradel
