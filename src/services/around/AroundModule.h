#pragma once
// The dial-around service's module: the run (DialAroundService, offered to the booth and to
// the remote station's server), the sound device, hround.cfg, the "Обзвон" menu, the tool
// buttons, the booth's panel click, and the headless words `around` and `sound`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "module/Module.h"
#include "services/around/DialAroundService.h"

namespace miradel {

class AroundModule final : public Module {
  public:
    AroundModule();
    ~AroundModule() override;
    std::string_view Name() const override { return "around"; }
    std::optional<LoadError> Load(ModuleContext& context) override;
    void RegisterDesk(DeskRegistry& desk) override;
    void Stop(ModuleContext& context, StopReason reason) override;
    void Shutdown(ModuleContext& context) override;

  private:
    bool StartStop(WindowOpener& dialogs);
    bool FormList(WindowOpener& dialogs);
    bool Refused(WindowOpener& dialogs);  // the run is going
    // The sound device's note, for the engineer, once each time it changes.
    void NoteDevice();
    std::vector<std::string> Headless(const std::vector<std::string>& args, HeadlessDesk& desk);
    std::vector<std::string> SoundWord(const std::vector<std::string>& args, HeadlessDesk& desk);

    ModuleContext* context_ = nullptr;
    std::unique_ptr<SoundPlayer> ownSound_;
    SoundPlayer* sound_ = nullptr;
    std::string lastDeviceNote_;
    std::unique_ptr<DialAroundService> service_;
    std::vector<std::string> heading_;  // hround.cfg
};

}  // namespace miradel
