// Solar geometry and radiation models: stateless numerical routines, one
// header per model. The site, its clock offset, ground albedo, missing flag
// and cloud climatology come from the position's site.
#pragma once

#include "radiation/brutsaert_infrared.hpp"
#include "radiation/cloud_base.hpp"
#include "radiation/shapiro_cloud_layers.hpp"
#include "radiation/spencer_solar_position.hpp"
