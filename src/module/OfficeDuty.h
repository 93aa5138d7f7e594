#pragma once
// Who is on duty, as modules see it: the operator's number and rights, kept by the office's
// login.
namespace miradel {

class OfficeDuty {
  public:
    virtual ~OfficeDuty() = default;
    // The operator on duty, -1 when nobody is.
    virtual int OperatorOnDuty() const = 0;
    // The operator on duty has administrator rights (or took them for a while).
    virtual bool Administrator() const = 0;
    // The start-up is done: the first tick ran to its end and the booths are worked.
    virtual bool Running() const = 0;
};

}  // namespace miradel
