#pragma once
// The services modules offer one another, by type: the LCD module offers the terminal line
// the booths post to, the office offers the booths and the controller link. A module looks up
// what it needs when it needs it, so the order in which modules are listed decides only the
// order of their start-up, not who may use whom.
#include <any>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace miradel {

class ServiceShelf {
  public:
    // Offers `service` under its type; a later offer of the same type replaces it. The shelf
    // does not own it: the one who offers withdraws it before the service goes.
    template <class Service>
    void Offer(Service& service) {
        services_[std::type_index(typeid(Service))] = &service;
    }
    // Offers everything `other` offers (a later offer of the same type replaces it).
    void OfferAll(const ServiceShelf& other) {
        for (const auto& [type, service] : other.services_) {
            services_[type] = service;
        }
    }
    template <class Service>
    void Withdraw() {
        services_.erase(std::type_index(typeid(Service)));
    }
    // The service, or null when nobody offers one (an optional subsystem switched off).
    template <class Service>
    Service* Find() const {
        const auto it = services_.find(std::type_index(typeid(Service)));
        return it == services_.end() ? nullptr : std::any_cast<Service*>(it->second);
    }
    // The service that must be there: a missing one is a mistake in the office's assembly.
    template <class Service>
    Service& Need() const {
        if (Service* service = Find<Service>()) {
            return *service;
        }
        throw std::logic_error(std::string("no module offers ") + typeid(Service).name());
    }

  private:
    std::map<std::type_index, std::any> services_;
};

}  // namespace miradel
