// The COM port window and the printer setup window offscreen: their texts, and the buttons
// reaching the model (the image for the COM ports, app.cfg and printer.cfg for the printer).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/ComPortWindow.h"
#include "app/ui/PrinterSetupWindow.h"
#include "app/ui/PrinterTargetDialog.h"
#include "common/AtomicFile.h"
#include "state/StateFiles.h"
#include "support/OffscreenApp.h"
#include "support/TempDir.h"

namespace miradel {
namespace {

using namespace appcfg;

// Collects the text of every QLabel under the window, so captions can be checked without depending
// on the layout.
QStringList Labels(const QWidget& window) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

// Selecting all first makes insert replace the whole field, so "5" becomes "abc" rather than
// "5abc".
void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    edit->insert(text);  // as typed: the model hears of it
}

// setCurrentIndex alone does not emit activated, the signal for a user's choice, so it is emitted
// by hand for handlers that only react to choices.
void Choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Each test calls testing::OffscreenApp() before any widget is built. The config is loaded from
// the defaults with fiscal COM port 3 and column distance 5, and the same image is written as
// app.cfg in the temporary folder, so the models start from a file that matches memory.
struct SetupWindows : ::testing::Test {
    SetupWindows() {
        testing::OffscreenApp();
        AppConfigData image = AppConfigData::Defaults();
        image.Set(kComPortFiscal, 3);
        image.Set(kColumnDistance, 5);
        config.Load(image);
        WriteFileAtomically(dir / kAppCfgName, image.bytes().data(), image.bytes().size());
    }
    testing::TempDir dir;
    AppConfig config;
};

TEST_F(SetupWindows, ComPortWindowAppliesToTheImageAndPortsCfg) {
    ComPortModel model(config, dir.path());
    ComPortWindow window(model);
    window.show();
    EXPECT_EQ(window.windowTitle(), "COM-port");
    for (const char* caption : {"COM - АПП", "COM - ККМ", "COM - ЖКИ+DTMF"}) {
        EXPECT_TRUE(Labels(window).contains(caption)) << caption;
    }
    EXPECT_EQ(window.ApplyButton()->text(), "Применить");
    EXPECT_EQ(window.CloseButton()->text(), "Закрыть");
    // The fixture's fiscal port 3 shows as "COM4" in list 1, and its default device as
    // "/dev/ttyS3".
    ASSERT_EQ(window.PortList(1)->count(), 8);
    EXPECT_EQ(window.PortList(1)->currentText(), "COM4");
    EXPECT_EQ(window.DeviceEdit(1)->placeholderText(), "/dev/ttyS3");

    // Index 6 is COM7. The same index later reads back from kComPortApp, so list 0 edits that
    // port.
    Choose(window.PortList(0), 6);
    Type(window.DeviceEdit(0), "ttyUSB0");
    window.ApplyButton()->click();
    // A device name without an absolute path is refused: the message names the port and nothing
    // reaches the config.
    EXPECT_TRUE(window.Message()->text().contains("COM7"));
    EXPECT_FALSE(config.Dirty());

    Type(window.DeviceEdit(0), "/dev/ttyUSB0");
    window.ApplyButton()->click();
    // The image is changed but not yet saved (Dirty), while the device path already sits in the
    // port map on disk.
    EXPECT_EQ(window.Message()->text(), "");
    EXPECT_TRUE(config.Dirty());
    EXPECT_EQ(config.Get(kComPortApp), 6);
    EXPECT_EQ(LoadPortMap(dir.path()).map.DevicePath(6), "/dev/ttyUSB0");
    EXPECT_TRUE(window.isVisible());  // "Применить" leaves the window open
    window.CloseButton()->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SetupWindows, PrinterSetupWindowSavesThroughAppCfg) {
    PrinterSetupModel model(config, dir.path());
    PrinterSetupWindow window(model);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Setup Printer");
    for (const char* caption : {"Колонки", "Дистанция - ", "Протяжка - "}) {
        EXPECT_TRUE(Labels(window).contains(caption)) << caption;
    }
    EXPECT_EQ(window.ColumnsList()->itemText(0), "1 колонка");
    EXPECT_EQ(window.ColumnsList()->itemText(1), "2 колонки");
    for (auto [button, text] : {std::pair{window.FontButton(), "Font's"},
                                {window.PrinterButton(), "Printer"},
                                {window.OkButton(), "OK"},
                                {window.CancelButton(), "Cancel"}}) {
        EXPECT_EQ(button->text(), text);
    }
    // The column distance 5 comes from the fixture's image.
    EXPECT_EQ(window.DistanceEdit()->text(), "5");
    EXPECT_EQ(window.PrinterText()->text(), "CUPS: принтер по умолчанию");

    QFont font("Monospace");
    font.setPixelSize(20);
    font.setBold(true);
    // ApplyChosenFont takes the font the dialog would return: pixel size 20 becomes height 20, and
    // bold becomes kFontBold.
    window.ApplyChosenFont(font);
    EXPECT_EQ(window.Model().Font().height, 20);
    EXPECT_EQ(window.Model().Font().style, kFontBold);

    // ApplyPrinterChoice stands for the target dialog's result. It is written to printer.cfg at
    // once, before OK.
    window.ApplyPrinterChoice({PrinterKind::kSpool, "receipts", "", PrinterEncoding::kCp1251, 10});
    EXPECT_EQ(window.PrinterText()->text(), "Папка очереди: receipts");
    EXPECT_EQ(LoadPrinterConfig(dir.path()).config.target, "receipts");

    // "abc" is not a distance, so OK keeps the window open, names the field, and puts back 5. Only
    // a valid 8 lets it close and save.
    Type(window.DistanceEdit(), "abc");
    Type(window.FeedEdit(), "2");
    Choose(window.ColumnsList(), 1);
    window.OkButton()->click();
    EXPECT_TRUE(window.isVisible());  // stays open to show the kept value
    EXPECT_TRUE(window.Message()->text().contains("Дистанция - "));
    EXPECT_EQ(window.DistanceEdit()->text(), "5");
    Type(window.DistanceEdit(), "8");
    window.OkButton()->click();
    EXPECT_FALSE(window.isVisible());
    const AppConfigData saved = config.Copy();
    // Choosing list index 1 stores 1.
    EXPECT_EQ(saved.Get(kReceiptColumns), 1);
    EXPECT_EQ(saved.Get(kColumnDistance), 8);
    EXPECT_EQ(saved.Get(kFeedLines), 2);
    EXPECT_FALSE(config.Dirty());  // written to app.cfg at once
}

TEST_F(SetupWindows, PrinterChoiceNeedsAPathForADeviceFile) {
    // The default config starts on an entry without a device path, so the path field is disabled.
    // Entry 1 is the one CUPS printer passed in, and entry 2 enables the path.
    PrinterTargetDialog dialog(PrinterConfig{}, {"Receipts"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Printer");
    ASSERT_EQ(dialog.TargetList()->count(), 4);
    EXPECT_EQ(dialog.TargetList()->itemText(1), "CUPS: Receipts");
    EXPECT_FALSE(dialog.DeviceEdit()->isEnabled());
    Choose(dialog.TargetList(), 2);
    EXPECT_TRUE(dialog.DeviceEdit()->isEnabled());
    // OK without a path is refused: the dialog stays open with a message and has no choice yet.
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.Message()->text(), "");
    Type(dialog.DeviceEdit(), "/dev/usb/lp0");
    dialog.OkButton()->click();
    ASSERT_TRUE(dialog.Chosen());
    EXPECT_EQ(dialog.Chosen()->kind, PrinterKind::kDevice);
    EXPECT_EQ(dialog.Chosen()->target, "/dev/usb/lp0");
}

}  // namespace
}  // namespace miradel
