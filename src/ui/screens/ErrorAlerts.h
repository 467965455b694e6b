#pragma once

// The alert factory lives among the boxes; this name stays for the code that includes it here.
#include "boxes/AlertFactory.h"
