#pragma once
#include "Parameter.h"

#include <unordered_map>
#include <vector>

namespace Steinberg
{
namespace Vst
{
// The registered parameters of a controller, in registration order, looked up by index or ID.
// Holds one reference to each. Not locked: the owner serialises access.
class ParameterContainer
{
public:
    ParameterContainer() = default;
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;
    ~ParameterContainer();

    // Takes over the caller's reference to `parameter` and returns it. Null, with the reference
    // released, when `parameter` is null or its ID is already registered.
    Parameter* addParameter(Parameter* parameter);
    int32 getParameterCount() const { return static_cast<int32>(ordered.size()); }
    // Borrowed pointers; null when nothing matches.
    Parameter* getParameterByIndex(int32 index) const;
    Parameter* getParameter(ParamID id) const;
    // Releases every parameter.
    void removeAll();

private:
    std::vector<Parameter*> ordered;
    std::unordered_map<ParamID, Parameter*> byId;
};
} // namespace Vst
} // namespace Steinberg
