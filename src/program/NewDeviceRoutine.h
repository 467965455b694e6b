#pragma once

namespace Linkora
{
class Device;

/**
    The first pass over a newly attached device: state and versions, web ping, boot block,
    clock, software update, desktop data, fault report, upload and firmware update.
    Resumable: answers non-zero while it runs and 0 when done; message thread only.
*/
int processNewDevice (Device& device);
} // namespace Linkora
