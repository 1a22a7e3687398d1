/*
 * Defines the shared configuration records, which start zero, false or empty.
 */
#include "model/configrecord.h"

namespace zelt {

ConfigRecord UserParms;
ConfigRecord UnitParms;

} // namespace zelt
