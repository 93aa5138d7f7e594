/*
 * Builds the modal "О программе" dialog: the program's name in a larger bold font, its version, a
 * rights line and an OK button that accepts it. The version comes from the MIRADEL_VERSION build
 * macro, with a fallback when the build does not define it.
 */
#include "app/ui/AboutWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/Modality.h"

#ifndef MIRADEL_VERSION
// Used only when the build passes no version of its own.
#define MIRADEL_VERSION "0.1"
#endif

namespace miradel {

namespace {

constexpr const char* kAboutCaption = "О программе";
constexpr const char* kProgramName = "Miradel";
constexpr const char* kVersionPrefix = "Версия ";
// The repository carries no licence file.
constexpr const char* kLicenceLine = "Все права защищены.";

}  // namespace

QString AboutWindow::Version() {
    return QString::fromUtf8(MIRADEL_VERSION);
}

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kAboutCaption));
    MakeModalToOwner(*this);
    auto* name = new QLabel(QString::fromUtf8(kProgramName), this);
    QFont big = name->font();
    big.setBold(true);
    // Half as large again as the label's own font, whatever size the platform gives it.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    name->setFont(big);
    auto* version = new QLabel(QString::fromUtf8(kVersionPrefix) + Version(), this);
    auto* licence = new QLabel(QString::fromUtf8(kLicenceLine), this);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    // The three labels are centred the same way, and the button is centred below them.
    for (QLabel* label : {name, version, licence}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addWidget(ok, 0, Qt::AlignCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace miradel
