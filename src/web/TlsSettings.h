#pragma once

// Server-certificate checking of every HTTPS transfer: peer and host name are always
// verified (CURLOPT_SSL_VERIFYPEER and CURLOPT_SSL_VERIFYHOST are never turned off).
//
// The program always verifies the server's certificate chain and host name, with
// libcurl's defaults: the system trust store (Debian: /etc/ssl/certs). Verification is
// never turned off, by no option and no catalogue.
//
// One extra trusted CA file (PEM) may be named, for a deployment whose member service
// uses a private CA (and for the tests' local servers):
//   1. the environment variable LINKORA_CA_FILE, read once per run, wins: it lets an
//      administrator or a test harness trust a CA without editing the catalogue;
//   2. otherwise the service catalogue's top-level string "cainfo": a path,
//      absolute or relative to the data folder; the catalogue loader registers it here.
// The extra file is given to libcurl as CURLOPT_CAINFO. libcurl's CA directory
// (CURLOPT_CAPATH, built in as /etc/ssl/certs) stays in force, so the system's CAs
// remain trusted beside the extra file. A named file that does not exist is logged and
// ignored (the system store alone then decides).

#include <juce_core/juce_core.h>

namespace Linkora::Tls
{
/** The extra CA file to trust ("" for none): LINKORA_CA_FILE, else the catalogue's. */
juce::String getExtraCaFile();

/** The catalogue's "cainfo" (already resolved to a full path); "" forgets it. */
void setCatalogueCaFile (const juce::String& path);
} // namespace Linkora::Tls
