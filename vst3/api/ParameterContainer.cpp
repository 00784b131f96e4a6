/*
 * Keeps the parameters in a vector for order and in a map for lookup by ID. Both hold the same
 * pointers, but one reference covers the pair, so removeAll releases through the vector alone.
 */
#include "ParameterContainer.h"

namespace Steinberg
{
namespace Vst
{
ParameterContainer::~ParameterContainer()
{
    removeAll();
}

Parameter* ParameterContainer::addParameter(Parameter* parameter)
{
    if (parameter == nullptr)
        return nullptr;
    const ParamID id = parameter->getInfo().id;
    // The map keeps the ID read here; changing the parameter's info.id later does not move its
    // entry.
    if (byId.count(id) != 0)
    {
        parameter->release();
        return nullptr;
    }
    ordered.push_back(parameter);
    byId.emplace(id, parameter);
    return parameter;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return ordered[static_cast<size_t>(index)];
}

Parameter* ParameterContainer::getParameter(ParamID id) const
{
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
}

void ParameterContainer::removeAll()
{
    byId.clear();
    for (Parameter* parameter : ordered)
        parameter->release();
    ordered.clear();
}
} // namespace Vst
} // namespace Steinberg
