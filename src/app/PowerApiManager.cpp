/*
 * Keeps one manager in a file-level owning pointer, created on first request.
 */
#include "PowerApiManager.h"

#include <memory>

namespace Linkora
{
namespace
{
std::unique_ptr<PowerApiManager> instance;
} // namespace

PowerApiManager* PowerApiManager::getInstance()
{
    if (instance == nullptr)
        instance.reset (new PowerApiManager());
    return instance.get();
}

void PowerApiManager::deleteInstance()
{
    // Pointers handed out earlier dangle after this; the next getInstance() builds a new object
    // that is not running.
    instance.reset();
}

void PowerApiManager::start()
{
    m_running = true;
}
} // namespace Linkora
