/*
 * Gives the add-in's message-carrying exception an out-of-line destructor.
 */
#include "uQGTException.h"

EQGTException::~EQGTException() = default;
