// The remote station's module in the office: listening from the start-up to the way out, the
// label following the station, and an office without a dial-around booth answering for it.
#include <gtest/gtest.h>

#include "RemoteClient.h"
#include "office/OfficeFixture.h"
#include "remote/RemoteLabel.h"
#include "remote/RemoteServer.h"

namespace miradel::testing {
namespace {

// Runs the office's engine in small steps until `done` holds (the station's events come
// from the network thread), with a deadline that only ends a hung test.
bool RunUntil(OfficeRig& rig, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        rig.Run(1);
    }
    return true;
}

TEST(RemoteOffice, ListensFromStartUpToTheWayOutAndAnswersWithoutADialAround) {
    OfficeRig rig;
    rig.StartAndRun();
    rig.office->Config().Modify([](AppConfigData& d) { d.Set(appcfg::kRemoteAround, true); });
    const RemoteServer* server = rig.office->Offered<RemoteServer>();
    const RemoteLabelModel* label = rig.office->Offered<RemoteLabelModel>();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(label, nullptr);
    const uint16_t port = server->CommandPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(label->Latest().colour, RemoteLabelColour::kRed);

    std::string error;
    auto station = remote::CommandChannel::Connect("127.0.0.1", port, error);
    ASSERT_TRUE(station.has_value()) << error;
    ASSERT_TRUE(RunUntil(rig, [&] { return label->Latest().colour == RemoteLabelColour::kGreen; }));
    EXPECT_EQ(label->Latest().status, "Connect");

    // No dial-around booth: "S" shows the refusal on the office's screen, "G" is answered "I:".
    const std::size_t asked = rig.prompt.Asked().size();
    ASSERT_TRUE(station->Send("S"));
    ASSERT_TRUE(RunUntil(rig, [&] { return rig.prompt.Asked().size() > asked; }));
    EXPECT_EQ(rig.prompt.Asked().back().text, "Кабина обзвона отсутствует в системе!");
    ASSERT_TRUE(station->Send("G:msg.wav"));
    std::string heard;
    ASSERT_TRUE(RunUntil(rig, [&] {
        heard += station->Read(std::chrono::milliseconds(0)).value_or("");
        return heard.find(':') != std::string::npos;
    }));
    EXPECT_EQ(heard, "I:");

    rig.office->Shutdown();
    // Closed on the way out: the station hears it, and nobody can connect any more.
    EXPECT_EQ(station->Read(std::chrono::seconds(20)).value_or("?"), "");
    EXPECT_FALSE(remote::CommandChannel::Connect("127.0.0.1", port, error).has_value());
}

}  // namespace
}  // namespace miradel::testing
