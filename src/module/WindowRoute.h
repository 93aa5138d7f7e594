#pragma once
// Windows looked up by the type of their model. A window's rules live in a toolkit-free model;
// what shows it differs: the windowed office registers the Qt class that shows a model type,
// headless mode and the tests the scripted answer for it. The command that opens a window
// makes the model and asks the route for it, the same way in every office.
#include <functional>
#include <map>
#include <optional>
#include <typeindex>

#include "common/OperatorPrompt.h"

namespace miradel {

class WindowRoute {
  public:
    // How a model of this type is shown; the window ends true when it was applied ("OK",
    // "Применить"), false when closed without.
    template <class Model>
    void Register(std::function<bool(Model&)> show) {
        routes_[std::type_index(typeid(Model))] = [show = std::move(show)](void* model) {
            return show(*static_cast<Model*>(model));
        };
    }
    template <class Model>
    bool Knows() const {
        return routes_.contains(std::type_index(typeid(Model)));
    }
    // Shows the model; nothing when no window is registered for its type.
    template <class Model>
    std::optional<bool> Show(Model& model) const {
        return ShowModel(std::type_index(typeid(Model)), &model);
    }
    // The same with the type given apart (`model` points at an object of that type).
    std::optional<bool> ShowModel(std::type_index type, void* model) const {
        const auto it = routes_.find(type);
        if (it == routes_.end()) {
            return std::nullopt;
        }
        return it->second(model);
    }
    void Clear() { routes_.clear(); }
    // Every window of `other`, each replacing one registered here for the same model type.
    void TakeFrom(const WindowRoute& other) {
        for (const auto& [type, show] : other.routes_) {
            routes_[type] = show;
        }
    }

  private:
    std::map<std::type_index, std::function<bool(void*)>> routes_;
};

// What a command asks of the operator: a message, a question, a window over its model. The
// windowed office answers with its Qt dialogs, headless mode and the tests from a script.
class WindowOpener {
  public:
    virtual ~WindowOpener() = default;
    // A message box with OK.
    virtual void Show(const PromptRequest& message) = 0;
    // A question: true for OK or Yes.
    virtual bool Confirm(const PromptRequest& question) = 0;
    // The window registered for the model's type: true when it was applied. No window for
    // the type: false (the headless answer missing is noted as unanswered).
    virtual bool ShowWindow(std::type_index type, void* model) = 0;
    template <class Model>
    bool Open(Model& model) {
        return ShowWindow(std::type_index(typeid(Model)), &model);
    }
};

}  // namespace miradel
