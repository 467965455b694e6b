#pragma once

#include "PMException.h"

namespace Linkora
{
/** Watches for system suspend; a suspend notice while running quits the program. */
class PowerApiManager
{
public:
    static PowerApiManager* getInstance();
    static void deleteInstance();

    /** Starts watching; throws PMException when the system offers no power events. */
    void start();

    /** While running, a suspend notice quits the application. */
    void setRunning (bool running) { m_running = running; }
    bool isRunning() const { return m_running; }

private:
    PowerApiManager() = default;
    bool m_running = false;
};
} // namespace Linkora
