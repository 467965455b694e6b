#pragma once

// The main window lives with its status panel under main/.
#include "main/MainWindow.h"
