#pragma once

// The alert box moved among the boxes; this name stays for the code that includes it here.
#include "boxes/VornAlertBox.h"
