#pragma once

// Server-certificate checking of every HTTPS transfer: peer and host name are always
// verified (CURLOPT_SSL_VERIFYPEER and CURLOPT_SSL_VERIFYHOST are never turned off).
//
// The program always verifies the server's certificate chain and host name, with
// libcurl's defaults: the system trust store (Debian: /etc/ssl/certs). Verification is
// never turned off, by no option and no catalogue.
//
// One extra trusted CA file (PEM) may be named, for a deployment whose member service
// uses a private CA (and for the tests' local servers): the service catalogue's
// top-level string "cainfo", a path absolute or relative to the data folder, which the
// catalogue loader registers here. The catalogue is the one place that says which
// servers the program talks to, so it alone names a CA for them (there is no
// environment variable or command-line option for it).
// The extra file is given to libcurl as CURLOPT_CAINFO. libcurl's CA directory
// (CURLOPT_CAPATH, built in as /etc/ssl/certs) stays in force, so the system's CAs
// remain trusted beside the extra file. A named file that does not exist is logged and
// ignored (the system store alone then decides).

#include <juce_core/juce_core.h>

namespace Linkora::Tls
{
/** The extra CA file to trust ("" for none): the catalogue's "cainfo". */
juce::String getExtraCaFile();

/** The catalogue's "cainfo" (already resolved to a full path); "" forgets it. */
void setCatalogueCaFile (const juce::String& path);
} // namespace Linkora::Tls
