#pragma once
// Core Foundation stand-in: everything under standin/cf/.

#include <standin/cf/base.h>
#include <standin/cf/bundle.h>
#include <standin/cf/collections.h>
#include <standin/cf/preferences.h>
#include <standin/cf/property_list.h>
#include <standin/cf/run_loop.h>
#include <standin/cf/socket.h>
#include <standin/cf/string.h>
#include <standin/cf/url.h>
#include <standin/cf/uuid.h>
