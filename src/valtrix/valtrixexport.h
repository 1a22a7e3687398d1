// What the Valtrix library offers its hosts; everything else stays inside.
#pragma once

#define VALTRIX_EXPORT __attribute__((visibility("default")))
