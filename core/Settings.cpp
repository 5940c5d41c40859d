/*
 * Holds the single settings record, made on first use.
 */
#include "core/Settings.h"

namespace DataCenter {

Settings &settings()
{
    static Settings record;
    return record;
}

} // namespace DataCenter
