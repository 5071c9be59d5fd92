#pragma once
// Application-framework basics: exceptions, Core Foundation wrappers, file-system objects.

#include <standin/ppx/cf_wrappers.h>
#include <standin/ppx/exceptions.h>
#include <standin/ppx/fs_object.h>
