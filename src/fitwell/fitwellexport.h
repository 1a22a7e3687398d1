// What the Fitwell library offers its hosts; everything else stays inside.
#pragma once

#define FITWELL_EXPORT __attribute__((visibility("default")))
