// Untyped addresses of the Recorder's and the Configurator's methods (the `void` arguments), taken
// from a Python object by the binding runtime's void-pointer conversion: a shiboken2.VoidPtr, an
// object of one of the module's types (its native record's address) or an object with the buffer
// protocol.
#ifndef ZEPT_PY_RUNTIME_ADDRESS_H
#define ZEPT_PY_RUNTIME_ADDRESS_H

// The address that the runtime's conversion took; null when an error stopped the conversion.
struct zept_runtime_address {
    void* data = nullptr;
};

#endif  // ZEPT_PY_RUNTIME_ADDRESS_H
