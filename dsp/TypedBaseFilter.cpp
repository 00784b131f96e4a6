#include "TypedBaseFilter.h"

namespace Zarvo
{
template class TypedBaseFilter<double>;
} // namespace Zarvo
