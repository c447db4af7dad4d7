// Run-time class records: a class's name, schema, base and (for creatable classes) a factory.
// Document templates create documents, frames and views from these records alone, and
// serializable classes are entered in a registry by name during static initialisation.
#pragma once

#include <vector>

namespace fw {

class Object;

struct RuntimeClass {
    const char* name;
    unsigned schema;           // kNoSchema unless the class is serializable
    const RuntimeClass* base;  // null for the root
    Object* (*factory)();      // null for classes that carry type information only

    static constexpr unsigned kNoSchema = 0xFFFF;

    bool isCreatable() const { return factory != nullptr; }
    Object* createObject() const { return factory ? factory() : nullptr; }
    bool isDerivedFrom(const RuntimeClass* other) const;

    // The registry of classes entered by name (serializable classes).
    static void registerClass(const RuntimeClass* cls);
    static const RuntimeClass* find(const char* name);
    static std::vector<const RuntimeClass*> registered();
};

// Root of every class that carries a run-time class record.
class Object {
public:
    virtual ~Object() = default;
    static const RuntimeClass& classInfo();
    virtual const RuntimeClass* runtimeClass() const { return &classInfo(); }
    bool isKindOf(const RuntimeClass& cls) const { return runtimeClass()->isDerivedFrom(&cls); }
};

// Enters a class in the registry when constructed; one static instance per serializable class.
struct ClassRegistration {
    explicit ClassRegistration(const RuntimeClass& cls) { RuntimeClass::registerClass(&cls); }
};

}  // namespace fw

// In the class body: the record and the virtual that reports it.
#define FW_DECLARE_RUNTIME_CLASS()                                                                 \
public:                                                                                            \
    static const fw::RuntimeClass& classInfo();                                                    \
    const fw::RuntimeClass* runtimeClass() const override { return &classInfo(); }

// In one source file: type information only, creatable by class, or serializable (creatable,
// with a schema, and registered by name before main runs).
#define FW_IMPLEMENT_DYNAMIC(Class, Base)                                                          \
    const fw::RuntimeClass& Class::classInfo()                                                     \
    {                                                                                              \
        static const fw::RuntimeClass record{#Class, fw::RuntimeClass::kNoSchema,                  \
                                             &Base::classInfo(), nullptr};                         \
        return record;                                                                             \
    }

#define FW_IMPLEMENT_DYNCREATE(Class, Base)                                                        \
    const fw::RuntimeClass& Class::classInfo()                                                     \
    {                                                                                              \
        static const fw::RuntimeClass record{#Class, fw::RuntimeClass::kNoSchema,                  \
                                             &Base::classInfo(),                                   \
                                             []() -> fw::Object* { return new Class; }};           \
        return record;                                                                             \
    }

#define FW_IMPLEMENT_SERIAL(Class, Base, schemaNumber)                                             \
    const fw::RuntimeClass& Class::classInfo()                                                     \
    {                                                                                              \
        static const fw::RuntimeClass record{#Class, (schemaNumber), &Base::classInfo(),           \
                                             []() -> fw::Object* { return new Class; }};           \
        return record;                                                                             \
    }                                                                                              \
    static const fw::ClassRegistration Class##_registration{Class::classInfo()};
