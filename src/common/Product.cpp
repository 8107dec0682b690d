/*
 * Gives HelpTopicFunction its single definition; it starts out as nullptr.
 */
#include "common/Product.h"

namespace Product {
HelpTopicFunc HelpTopicFunction = nullptr;
}
