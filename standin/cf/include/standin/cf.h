#pragma once
// Core Foundation stand-in: everything under standin/cf/.

#include <standin/cf/base.h>
#include <standin/cf/collections.h>
#include <standin/cf/run_loop.h>
#include <standin/cf/string.h>
