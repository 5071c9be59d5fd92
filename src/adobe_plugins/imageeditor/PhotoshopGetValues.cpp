#include "PhotoshopGetValues.h"

namespace qvx {

double GetPreviousValueFromPS(DescriptorClassID, DescriptorKeyID, DescriptorUnitID) { return 10; }

}
