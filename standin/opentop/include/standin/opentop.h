#pragma once
// OpenTop, the portable class library: threads, counted references, loopback TCP sockets and
// their streams, exceptions, formatting and tracing.

#include "standin/opentop/exception.h"
#include "standin/opentop/format.h"
#include "standin/opentop/ref.h"
#include "standin/opentop/socket.h"
#include "standin/opentop/streams.h"
#include "standin/opentop/thread.h"
#include "standin/opentop/tracer.h"
