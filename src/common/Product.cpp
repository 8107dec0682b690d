#include "app/Product.h"

namespace Product {
HelpTopicFunc HelpTopicFunction = nullptr;
}
