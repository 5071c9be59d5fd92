#pragma once
// The XML runtime under the generated record classes: error codes, a pull reader and a writer.

#include "standin/lmx/error.h"
#include "standin/lmx/reader.h"
#include "standin/lmx/values.h"
#include "standin/lmx/writer.h"
