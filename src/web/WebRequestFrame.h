#pragma once

// The request frame of every resumable routine of the two web managers, written once.
//
// Each manager keeps a table with one row per routine: the service's id (as it travels in
// Linkora::WebException), its catalogue name and the routine's wait point. A routine is
// named by its wait point; the frame finds its row and its slot (state word and request)
// from that.
//
// The frame, on the message thread:
//  1. Start: release what the slot still holds, create the request from the catalogue
//     (none: throw `new WebException {0, service id, 1}`), set its body and the form in which
//     the worker prepares its answer (XML or JSON), send it.
//  2. Wait at the routine's wait point while a device is attached; when none is, the
//     request is released and the routine ends quietly (the manager clears its result).
//  3. Interpret the finished request; it is released when the interpretation returns or
//     throws (a failure handler may release it earlier).
// An exception that leaves the frame sets the state word back to 0 and passes on.

#include "HttpRequestHandle.h"
#include "WebPolling.h"
#include "WebServices.h"
#include "core/ResumableRoutine.h"
#include "core/WebException.h"

#include <json/json.h>
#include <juce_core/juce_core.h>
#include <cstddef>

namespace Linkora
{
/** One routine of a web manager. */
struct WebRoutineRow
{
    int serviceId;             // Linkora::WebException::serviceId
    const char* serviceName;   // the catalogue's service name
    int waitPoint;             // the routine's state word while its request runs
};

/** What a routine holds between its calls. */
struct WebRoutineSlot
{
    int state = 0;
    HttpRequestHandle request;
};

/** What the start step sends: the variables for the catalogue's placeholders and a body. */
struct WebRequestSpec
{
    enum class Body
    {
        none,
        payload,   // HttpRequest::setPayload
        pin        // HttpRequest::setPinBody
    };

    explicit WebRequestSpec (Json::Value vars, Body kind = Body::none, juce::String text = {})
        : variables (std::move (vars)), bodyKind (kind), body (std::move (text)) {}

    Json::Value variables;
    Body bodyKind = Body::none;
    juce::String body;
};

/** The index of the first row whose `field` holds `value` (a wait point, a service id);
    the table's size when there is none. */
template <std::size_t count>
constexpr std::size_t findWebRow (const WebRoutineRow (&rows)[count], int WebRoutineRow::*field, int value) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if (rows[i].*field == value)
            return i;
    return count;
}

/** The index of the row with that wait point; the table's size when there is none. */
template <std::size_t count>
constexpr std::size_t findWebRoutine (const WebRoutineRow (&rows)[count], int waitPoint) noexcept
{
    return findWebRow (rows, &WebRoutineRow::waitPoint, waitPoint);
}

/** The index of the first row with that service id; the table's size when there is none. */
template <std::size_t count>
constexpr std::size_t findWebService (const WebRoutineRow (&rows)[count], int serviceId) noexcept
{
    return findWebRow (rows, &WebRoutineRow::serviceId, serviceId);
}

/** Runs one call of the routine whose row is `row` (see the header comment).
    `prepare()` answers the WebRequestSpec (called once, at the start); `interpret (request)`
    reads the finished request, its answer prepared in `form`; `abandoned()` clears the result
    when no device is left. */
template <int waitPoint, typename Prepare, typename Interpret, typename Abandoned>
int runWebRequestFrame (WebRoutineSlot& slot, const WebRoutineRow& row, const HttpServers& servers, AnswerForm form,
                        Prepare&& prepare, Interpret&& interpret, Abandoned&& abandoned)
{
    // Released on every way out of the interpretation, a throw included.
    struct ReleaseOnExit
    {
        HttpRequestHandle& request;
        ~ReleaseOnExit() { request.reset(); }
    };

    jassert (row.waitPoint == waitPoint);
    PollResult poll = PollResult::Waiting;
    LK_ROUTINE_BEGIN (slot.state);
    slot.request.reset();
    {
        const WebRequestSpec spec = prepare();
        slot.request = servers.createRequest (row.serviceName, spec.variables);
        if (! slot.request)
            throw new WebException { 0, row.serviceId, 1 };
        if (spec.bodyKind == WebRequestSpec::Body::payload)
            slot.request->setPayload (spec.body);
        else if (spec.bodyKind == WebRequestSpec::Body::pin)
            slot.request->setPinBody (spec.body);
        slot.request->setAnswerForm (form);
        slot.request->send();
    }
    LK_ROUTINE_WAIT_UNTIL (slot.state, waitPoint, (poll = pollRequest (slot.request)) != PollResult::Waiting);
    if (poll == PollResult::Abandoned)
    {
        abandoned();
        LK_ROUTINE_EXIT (slot.state);
    }
    {
        const ReleaseOnExit release { slot.request };
        HttpRequest& finished = *slot.request;
        interpret (finished);
    }
    LK_ROUTINE_END (slot.state);
}
} // namespace Linkora
