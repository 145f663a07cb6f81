// Part of every program of the WebAssembly build (emcc --pre-js): a trap of
// the WebAssembly engine ends the run like a processor fault on the other
// systems, with the program's report and run-time error code.
//
// A trap (unreachable code, an access outside the memory, an integer
// division by zero, ...) or an exhausted call stack is a JavaScript exception
// that leaves main(); emscripten's loader hands it to Module.quit. While the
// program has its trap handler installed (platform/wasm/traps.cpp armed it),
// the kind of trap and its place, the byte offset of the trapping
// instruction in the .wasm file as the engine's stack trace gives it, go to
// hopscotch_runtime_trap, which does not return. Everything else ends as
// emscripten's own node code would end it.
Module['quit'] = function (status, toThrow) {
  var armed = Module['hopscotchTrapStack'];
  var isTrap = toThrow instanceof WebAssembly.RuntimeError || toThrow instanceof RangeError;
  if (armed && isTrap) {
    Module['hopscotchTrapStack'] = 0;  // a trap in the handler itself ends the process as before
    var message = String(toThrow.message);
    var kind = 6;  // another trap
    if (toThrow instanceof RangeError) kind = 5;  // call stack exhausted
    else if (/unreachable/.test(message)) kind = 1;
    else if (/out of bounds/.test(message)) kind = 2;
    else if (/by zero/.test(message)) kind = 3;
    else if (/unrepresentable|integer overflow/.test(message)) kind = 4;
    var frame = /wasm-function\[\d+\]:(0x[0-9a-f]+)/.exec(String(toThrow.stack));
    var place = frame ? Number(frame[1]) : 0;
    // The stack pointer where the run stood; the handler runs on the stack
    // as it was when the handler was installed.
    var stackPointer = stackSave();
    stackRestore(armed);
    Module['_hopscotch_runtime_trap'](kind, place, stackPointer);
  }
  process['exitCode'] = status;
  throw toThrow;
};
