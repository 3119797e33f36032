// Runs U_msg's start-up and tells by its exit code whether it created the name
// server: 0 when MapServer is empty, 1 when it holds an object. The tests run
// copies of it under different file names.

#include "framework/u_buffer/u_buffer.h"
#include "framework/u_msg/u_msg.h"
#include "framework/u_taskl/u_taskl.h"

int main() {
    tavimo::InitUnitU_BUFFER();
    tavimo::InitUnitU_TaskL();
    tavimo::InitUnitU_msg();
    const bool empty = tavimo::MapServer.Empty();
    tavimo::DoneUnitU_msg();
    return empty ? 0 : 1;
}
