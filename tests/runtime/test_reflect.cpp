/*
 * Exercises reading, writing, calling and creating things by name. The small classes and enums at
 * the top register themselves through their describe functions and registrars, and the tests then
 * reach them through rt::Dynamic values or looked-up class and enum records. Each class stands for
 * one policy: ReflPoint for strict conversion, ReflOther for slots with null and kind rules,
 * ReflLoose for lenient writes, ReflMover for default arguments. The expected texts repeat
 * registered names and registration order, so changing a describe function means changing the
 * tests that quote it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/Reflect.h"

namespace {

// A small class hierarchy described the way engine classes are.
class ReflPoint : public rt::Object {
    // The class body has no visible declaration of describe, which is defined further down, so it
    // has to come from this macro.
    RT_CLASS(ReflPoint)
public:
    ReflPoint(double x = 0, double y = 0) : x_(x), y_(y) {}
    double get_x() const { return x_; }
    // This setter returns a value while set_y returns nothing, so registering both covers the two
    // shapes a setter may have.
    double set_x(double v) { ++setterCalls; return x_ = v; }
    double get_y() const { return y_; }
    void set_y(double v) { ++setterCalls; y_ = v; }
    bool get_isZero() const { return x_ == 0 && y_ == 0; }
    ReflPoint& add(double dx, double dy) { x_ += dx; y_ += dy; return *this; }
    double sum() const { return x_ + y_; }

    int count = 0;
    std::string label;
    rt::Function onChange;
    std::shared_ptr<ReflPoint> next;
    double speed = 1;  // a property with a backing field
    // Counts setter runs, so a test can tell a write through a setter from a direct store. It is
    // not registered and can only be read from C++.
    int setterCalls = 0;
    // Doubling makes the route of a write visible: writing 3 through the setter stores 6, while a
    // raw write stores 3.
    double set_speed(double v) { ++setterCalls; speed = v * 2; return speed; }

    // Static state outlives a test, and the Statics test changes both this and scale_ without
    // restoring them. A test that uses them should set its own starting value.
    static int instances;
    static double scale() { return scale_; }
    static double setScale(double v) { return scale_ = v; }
    static int twice(int v) { return v * 2; }

private:
    double x_, y_;
    static double scale_;
};
int ReflPoint::instances = 0;
double ReflPoint::scale_ = 1;

RT_REGISTER_CLASS(ReflPoint)
void ReflPoint::describe(rt::ClassBuilder<ReflPoint>& c) {
    c.name("test.geom.ReflPoint").parent<rt::Object>();
    c.constructor<double, double>({"x", "y"}, {0.0, 0.0});
    c.property("x", &ReflPoint::get_x, &ReflPoint::set_x);
    c.property("y", &ReflPoint::get_y, &ReflPoint::set_y);
    // With no setter given, the property is read-only, and writing it by name is an error.
    c.property("isZero", &ReflPoint::get_isZero);
    // Reads take the member directly and writes go through set_speed. Because a real member lies
    // behind the property, setFieldRaw can store past the setter.
    c.property("speed", &ReflPoint::speed, &ReflPoint::set_speed);
    c.field("count", &ReflPoint::count);
    c.field("label", &ReflPoint::label);
    c.field("onChange", &ReflPoint::onChange).orNull();
    // Without orNull() a null is refused, even though the pointer starts out empty.
    c.field("next", &ReflPoint::next);
    c.method("sum", &ReflPoint::sum);
    // A lambda that takes the object first becomes a method by name, although the C++ class has no
    // such member.
    c.method("scaled", [](ReflPoint& p, double k) { return p.sum() * k; });
    // Statics and constants are reached through the class value, not through an instance, and do
    // not appear among an object's field names.
    c.staticField("instances", &ReflPoint::instances);
    c.staticProperty("scale", &ReflPoint::scale, &ReflPoint::setScale);
    c.staticFunction("twice", &ReflPoint::twice);
    c.constant("ORIGIN_LABEL", "origin");
}

class ReflPoint3 : public ReflPoint {
    RT_CLASS(ReflPoint3)
public:
    ReflPoint3(double x = 0, double y = 0, double z = 0) : ReflPoint(x, y), z(z) {}
    double z;
};

RT_REGISTER_CLASS(ReflPoint3)
void ReflPoint3::describe(rt::ClassBuilder<ReflPoint3>& c) {
    // The parent link is what lets a ReflPoint3 answer to the inherited names, pass as a ReflPoint
    // in checks, and be stored in a ReflPoint field.
    c.name("test.geom.ReflPoint3").parent<ReflPoint>();
    // There are fewer defaults than parameters. An argument left out without a default is read as
    // null, which gives 0 for a number, so x and y still come out as 0.
    c.constructor<double, double, double>({"x", "y", "z"}, {0.0});
    c.field("z", &ReflPoint3::z);
}

// A method registered by member pointer with a default for its last parameter.
class ReflMover : public rt::Object {
    RT_CLASS(ReflMover)
public:
    double x = 0, y = 0;
    void shift(double dx, double dy) { x += dx; y += dy; }
};
RT_REGISTER_CLASS(ReflMover)
void ReflMover::describe(rt::ClassBuilder<ReflMover>& c) {
    c.name("test.ReflMover");
    // The single default belongs to dy, because defaults line up with the last parameters.
    c.method("shift", &ReflMover::shift, {1.0});
}

// Not a ReflPoint; its slots take what their readers allow.
class ReflOther : public rt::Object {
    RT_CLASS(ReflOther)
public:
    std::shared_ptr<ReflPoint> maybe;  // read with a check: null is "none"
    rt::Array list = rt::makeArray();
    // Must start with a record: keepsKind() below holds the slot to that kind, and the refusals
    // name Record as the expected one.
    rt::Dynamic table = rt::makeRecord({});
    static rt::Record shared;
};
rt::Record ReflOther::shared = rt::makeRecord({});
RT_REGISTER_CLASS(ReflOther)
void ReflOther::describe(rt::ClassBuilder<ReflOther>& c) {
    // There is no package part, so the full name and the simple name are the same.
    c.name("ReflOther");
    c.constructor<>();
    c.field("maybe", &ReflOther::maybe).orNull();
    c.field("list", &ReflOther::list);
    c.field("table", &ReflOther::table).keepsKind();
    c.staticField("shared", &ReflOther::shared);
}

// A class whose writes by name convert loosely.
class ReflLoose : public rt::Object {
    RT_CLASS(ReflLoose)
public:
    int i = 0;
    double f = 0;
    bool b = false;
    std::string s;
    rt::Function fn;
};
RT_REGISTER_CLASS(ReflLoose)
void ReflLoose::describe(rt::ClassBuilder<ReflLoose>& c) {
    // Lets plain fields (Int, Float, Bool and String) convert from other kinds instead of refusing
    // them. The function field below stays strict.
    c.name("test.ReflLoose").looseWrites();
    c.field("i", &ReflLoose::i).field("f", &ReflLoose::f).field("b", &ReflLoose::b).field("s", &ReflLoose::s);
    c.field("fn", &ReflLoose::fn);
}

enum class ReflStatus { SUCCESS, PENDING, ERROR };
// The names must follow the order of the enumerators, since EnumsWithoutArguments casts each index
// to ReflStatus and expects the name at that position.
RT_REGISTER_ENUM(ReflStatus, "test.util.ReflStatus", "SUCCESS", "PENDING", "ERROR")

const rt::EnumRegistrar kFrameKind("test.graphics.ReflFrameKind", {{"IMAGE", 0}, {"USER", 1}, {"PAIR", 2}});

std::shared_ptr<ReflPoint> makePoint(double x, double y) { return std::make_shared<ReflPoint>(x, y); }

TEST(Reflect, ClassLookupByFullAndSimpleName) {
    const rt::ClassInfo* c = rt::findClass("test.geom.ReflPoint");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), "test.geom.ReflPoint");
    EXPECT_EQ(c->simpleName(), "ReflPoint");
    // resolveClass takes either the simple or the full name, while findClass takes the full name
    // only.
    EXPECT_EQ(rt::resolveClass("ReflPoint"), c);
    EXPECT_EQ(rt::resolveClass("ReflOther"), rt::findClass("ReflOther"));
    EXPECT_EQ(rt::findClass("ReflPoint"), nullptr);  // only the full name is a full name
    EXPECT_EQ(rt::resolveClass("test.geom.NoSuchClass"), nullptr);
    EXPECT_EQ(rt::classOf<ReflPoint>(), c);
    EXPECT_EQ(rt::getSuperClass(rt::classOf<ReflPoint3>()), c);
    // describe names rt::Object as the parent, yet the base class is not reported: a class
    // directly below it has no superclass.
    EXPECT_EQ(rt::getSuperClass(c), nullptr);
}

// The runtime's own containers register in the runtime library; this binary never names them.
TEST(Reflect, ClassRegisteredInALibraryIsFoundByNameOnly) {
    for (const char* name : {"rt.StringMap", "rt.IntMap", "rt.ObjectMap", "Date", "rt.Bytes", "List"}) {
        const rt::ClassInfo* c = rt::findClass(name);
        ASSERT_NE(c, nullptr) << name;
        rt::ObjectPtr o = c->createEmpty();
        ASSERT_NE(o, nullptr) << name;
        // The object must report the very name it was looked up by, which also shows that
        // createEmpty built the right class.
        EXPECT_EQ(rt::getClassName(rt::Dynamic(o)), rt::Dynamic(name));
    }
}

TEST(Reflect, ReadsAndWritesGoThroughGettersAndSetters) {
    auto p = makePoint(1, 2);
    rt::Dynamic d(p);
    EXPECT_EQ(d.field("x"), rt::Dynamic(1.0));
    d.setField("x", 5.5);
    EXPECT_EQ(p->get_x(), 5.5);
    d.setField("y", 3);  // Int into a Float property widens
    EXPECT_EQ(p->get_y(), 3.0);
    EXPECT_TRUE(d.field("y").isFloat());
    // Two writes, two setter runs: the reads in between add none.
    EXPECT_EQ(p->setterCalls, 2);
    EXPECT_EQ(d.field("isZero"), rt::Dynamic(false));
}

TEST(Reflect, PropertyWriteRunsSetterRawWriteStores) {
    auto p = makePoint(0, 0);
    rt::Dynamic d(p);
    EXPECT_EQ(d.setField("speed", 3.0), rt::Dynamic(6.0));  // answers the setter's result
    EXPECT_EQ(p->speed, 6.0);
    rt::setFieldRaw(d, "speed", 3.0);
    EXPECT_EQ(p->speed, 3.0);
    EXPECT_EQ(p->setterCalls, 1);
}

TEST(Reflect, FieldWritesConvertOrRefuse) {
    struct Case {
        const char* field;
        rt::Dynamic value;
        rt::Dynamic expectRead;  // null: the write must fail
        const char* error;
    };
    // Numbers convert to an Int field by cutting the fraction and wrapping to 32 bits, so 3e9 is
    // stored as -1294967296. Text and Bool are refused rather than converted. Messages use the
    // simple class name.
    const Case cases[] = {
        {"count", rt::Dynamic(7), rt::Dynamic(7), nullptr},
        {"count", rt::Dynamic(2.9), rt::Dynamic(2), nullptr},
        {"count", rt::Dynamic(-2.9), rt::Dynamic(-2), nullptr},
        {"count", rt::Dynamic(3e9), rt::Dynamic(-1294967296), nullptr},
        {"count", rt::Dynamic("12"), {}, "Invalid field type for ReflPoint.count: expected Int, got String"},
        {"count", rt::Dynamic(true), {}, "Invalid field type for ReflPoint.count: expected Int, got Bool"},
        {"x", rt::Dynamic("1"), {}, "Invalid field type for ReflPoint.x: expected Float, got String"},
        {"label", rt::Dynamic("hi"), rt::Dynamic("hi"), nullptr},
        {"label", rt::Dynamic(1), {}, "Invalid field type for ReflPoint.label: expected String, got Int"},
        {"onChange", rt::Dynamic(5), {}, "Invalid field type for ReflPoint.onChange: expected Function, got Int"},
        {"onChange", rt::Dynamic(rt::makeRecord({})), {}, "Invalid field type for ReflPoint.onChange: expected Function, got Record"},
        {"isZero", rt::Dynamic(true), {}, "Cannot write read-only property ReflPoint.isZero"},
        {"noSuchField", rt::Dynamic(1), {}, "Invalid field:noSuchField"},
        {"sum", rt::Dynamic(1), {}, "Invalid field:sum"},
    };
    for (const Case& c : cases) {
        auto p = makePoint(1, 1);
        // These differ from the defaults, so a refused write that cleared the field would be
        // noticed.
        p->count = 42;
        p->label = "keep";
        rt::Dynamic d(p);
        const rt::Dynamic before = d.field(c.field);
        // The error column, not expectRead, decides whether the write should succeed.
        if (!c.error) {
            d.setField(c.field, c.value);
            EXPECT_EQ(d.field(c.field), c.expectRead) << c.field << " <- " << c.value.toString();
            continue;
        }
        try {
            d.setField(c.field, c.value);
            ADD_FAILURE() << c.field << " <- " << c.value.toString() << " was accepted";
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.message(), c.error);
        }
        // A refused write must leave the old value in place. For an unknown name both reads give
        // null, so they match as well.
        EXPECT_EQ(d.field(c.field).toString(), before.toString()) << c.field << " changed by a refused write";
    }
}

TEST(Reflect, LooseWritesConvert) {
    struct Case {
        const char* field;
        rt::Dynamic value;
        const char* read;  // text of the field afterwards
    };
    // Text is read as a number from its start, so " 42px" gives 42. Unreadable text gives 0 for an
    // Int but NaN for a Float. The text "no" becomes true, because its meaning is not looked at.
    const Case cases[] = {
        {"i", rt::Dynamic(" 42px"), "42"}, {"i", rt::Dynamic("0x10"), "16"}, {"i", rt::Dynamic("x"), "0"},
        {"i", rt::Dynamic(true), "1"},     {"i", rt::Dynamic(-7.9), "-7"},   {"i", rt::Dynamic(rt::makeArray()), "0"},
        {"f", rt::Dynamic("2.5e1"), "25"}, {"f", rt::Dynamic(true), "1"},    {"f", rt::Dynamic("x"), "NaN"},
        {"b", rt::Dynamic(0), "false"},    {"b", rt::Dynamic(2), "true"},    {"b", rt::Dynamic("no"), "true"},
        {"b", rt::Dynamic(), "false"},     {"s", rt::Dynamic(12), "12"},     {"s", rt::Dynamic(1.5), "1.5"},
        {"s", rt::Dynamic(false), "false"},
    };
    for (const Case& c : cases) {
        rt::Dynamic d(std::make_shared<ReflLoose>());
        d.setField(c.field, c.value);
        // Compared as text, because NaN would not equal itself as a number.
        EXPECT_EQ(d.field(c.field).toString(), c.read) << c.field << " <- " << c.value.toString();
    }
    rt::Dynamic d(std::make_shared<ReflLoose>());
    EXPECT_THROW(d.setField("fn", 1), rt::Error);  // not a plain kind: still strict
}

// The message of the rt::Error the call throws; "" when it throws none.
template <class F>
std::string errorText(F&& f) {
    // Only rt::Error is turned into text. Any other exception leaves this function and fails the
    // calling test.
    try {
        f();
    } catch (const rt::Error& e) {
        return e.message();
    }
    return "";
}

TEST(Reflect, ObjectFieldTakesOnlyItsClass) {
    auto p = makePoint(0, 0);
    rt::Dynamic d(p);
    auto q = std::make_shared<ReflPoint3>(1, 2, 3);
    d.setField("next", rt::Dynamic(q));  // a subclass is a ReflPoint
    EXPECT_EQ(p->next, q);
    // Another class, a text, or nothing at all never stands in for the object: the old one stays.
    const std::pair<rt::Dynamic, const char*> refused[] = {
        {rt::Dynamic(std::make_shared<ReflOther>()), "expected ReflPoint, got ReflOther"},
        {rt::Dynamic("text"), "expected ReflPoint, got String"},
        {rt::Dynamic(), "expected ReflPoint, got Null"},
    };
    for (const auto& entry : refused) {
        const rt::Dynamic& value = entry.first;  // clang 14 cannot capture a structured binding
        SCOPED_TRACE(entry.second);
        EXPECT_EQ(errorText([&] { d.setField("next", value); }), std::string("Invalid field type for ReflPoint.next: ") + entry.second);
        // Checked after each refusal, so a write that reports an error but still replaces the
        // object is caught.
        EXPECT_EQ(p->next, q);
    }
}

// Table slots refuse null unless their readers check for it; a Dynamic slot that keeps its kind
// refuses any other kind. Statics follow the same rules.
TEST(Reflect, WritesByNameKeepWhatTheSlotsReadersNeed) {
    auto o = std::make_shared<ReflOther>();
    const rt::Dynamic d(o);
    const rt::Array list = o->list;
    const rt::Dynamic table = o->table;
    struct Case {
        const char* field;
        rt::Dynamic value;
        const char* refusal;  // null: taken
    };
    const Case cases[] = {
        {"maybe", rt::Dynamic(), nullptr},
        {"maybe", rt::Dynamic(1), "Invalid field type for ReflOther.maybe: expected ReflPoint, got Int"},
        {"list", rt::Dynamic(), "Invalid field type for ReflOther.list: expected Array, got Null"},
        {"list", rt::Dynamic("x"), "Invalid field type for ReflOther.list: expected Array, got String"},
        {"table", rt::Dynamic("not a map"), "Invalid field type for ReflOther.table: expected Record, got String"},
        {"table", rt::Dynamic(), "Invalid field type for ReflOther.table: expected Record, got Null"},
        {"table", rt::Dynamic(rt::makeArray()), "Invalid field type for ReflOther.table: expected Record, got Array"},
    };
    // Starts non-null, so that the first case, which writes null, has a visible effect.
    o->maybe = makePoint(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.toString());
        EXPECT_EQ(errorText([&] { d.setField(c.field, c.value); }), c.refusal ? c.refusal : "");
    }
    // The first case set this to null, and the refused Int after it must not have changed that.
    EXPECT_EQ(o->maybe, nullptr);
    EXPECT_EQ(o->list, list);
    EXPECT_EQ(o->table, table);
    const rt::Dynamic other = rt::makeRecord({{"a", 1}});
    d.setField("table", other);
    EXPECT_EQ(o->table, other) << "a value of the kind it holds is taken";

    // A class record wrapped in a Dynamic stands for the class itself, so setField on it writes
    // statics.
    const rt::Dynamic cls(rt::findClass("ReflOther"));
    const rt::Record shared = ReflOther::shared;
    EXPECT_EQ(errorText([&] { cls.setField("shared", rt::Dynamic()); }),
              "Invalid field type for ReflOther.shared: expected Record, got Null");
    EXPECT_EQ(ReflOther::shared, shared);
}

TEST(Reflect, MissingFieldReadsNull) {
    rt::Dynamic d(makePoint(1, 2));
    EXPECT_TRUE(d.field("nope").isNull());
    EXPECT_FALSE(d.hasField("nope"));
    EXPECT_TRUE(d.hasField("x"));
    rt::Dynamic nothing;
    EXPECT_TRUE(nothing.field("x").isNull());
    // Writing to a null value is ignored without an error, whereas writing an unknown field of a
    // real object throws.
    EXPECT_NO_THROW(nothing.setField("x", 1));
}

TEST(Reflect, InheritedMembersAndFieldOrder) {
    auto p3 = std::make_shared<ReflPoint3>(1, 2, 3);
    rt::Dynamic d(p3);
    EXPECT_EQ(d.field("z"), rt::Dynamic(3.0));
    // The setter is inherited, and the Int widens to Float just as it does on the base class.
    d.setField("x", 10);
    EXPECT_EQ(p3->get_x(), 10.0);
    // The class's own names come first, then the parent's, each in the order describe registered
    // them. Statics and constants are absent.
    const std::vector<std::string> expected = {"z", "x", "y", "isZero", "speed", "count", "label", "onChange", "next", "sum", "scaled"};
    EXPECT_EQ(d.fieldNames(), expected);
}

TEST(Reflect, MethodsByName) {
    auto p = makePoint(2, 3);
    rt::Dynamic d(p);
    // Reading a method gives a function already bound to the object, so it can be called without
    // passing the object again.
    EXPECT_EQ(d.field("sum").call(), rt::Dynamic(5.0));
    EXPECT_EQ(d.field("scaled").call(2), rt::Dynamic(10.0));
    const rt::Dynamic args[] = {rt::Dynamic(3)};
    EXPECT_EQ(rt::callMethod(d, "scaled", args), rt::Dynamic(15.0));
    // A method read twice is the same function value.
    EXPECT_EQ(d.field("sum"), d.field("sum"));
    EXPECT_EQ(d.field("scaled"), d.field("scaled"));
    // Two bound methods are equal only if both the object and the method match. This other point
    // has the same coordinates but is a different object.
    EXPECT_NE(d.field("sum"), rt::Dynamic(makePoint(2, 3)).field("sum"));
    EXPECT_NE(d.field("sum"), d.field("scaled"));
}

TEST(Reflect, MethodDefaultsCoverTrailingParameters) {
    auto m = std::make_shared<ReflMover>();
    rt::Dynamic d(m);
    d.field("shift").call(2);                // dy takes its default
    d.field("shift").call(1, rt::Dynamic());  // so does a null
    d.field("shift").call(1, 5);
    d.field("shift").call();  // dx has no default: null reads as 0
    // The four calls add 2, 1, 1 and 0 to x, making 4, and 1, 1, 5 and 1 to y, making 8.
    EXPECT_EQ(m->x, 4);
    EXPECT_EQ(m->y, 8);
    EXPECT_THROW(d.field("shift").call("a"), rt::Error);
    const rt::Dynamic args[] = {rt::Dynamic(1)};
    rt::callMethod(d, "shift", args);
    // 8 + 1 from the default. The refused call before it added nothing, so the arguments are
    // checked before the method runs.
    EXPECT_EQ(m->y, 9);
}

TEST(Reflect, MethodReadByNameEqualsTheSameMethodBoundInCode) {
    auto p = makePoint(1, 2);
    rt::Dynamic d(p);
    EXPECT_EQ(d.field("sum").asFunction(), rt::method(p, &ReflPoint::sum));
    EXPECT_NE(d.field("sum").asFunction(), rt::method(makePoint(1, 2), &ReflPoint::sum));
    // A bound method holds its object weakly.
    rt::Function f = d.field("sum").asFunction();
    // Both d and p keep the point alive, so both have to let go before the bound function loses
    // its object. Calling it after that gives null instead of failing.
    d = rt::Dynamic();
    p.reset();
    EXPECT_TRUE(f().isNull());
}

TEST(Reflect, Statics) {
    rt::Dynamic cls(rt::classOf<ReflPoint>());
    ReflPoint::instances = 4;
    EXPECT_EQ(cls.field("instances"), rt::Dynamic(4));
    cls.setField("instances", 9);
    EXPECT_EQ(ReflPoint::instances, 9);
    cls.setField("scale", 2);
    EXPECT_EQ(ReflPoint::scale(), 2.0);
    EXPECT_EQ(cls.field("twice").call(21), rt::Dynamic(42));
    EXPECT_EQ(cls.field("twice"), cls.field("twice"));
    EXPECT_EQ(cls.field("ORIGIN_LABEL"), rt::Dynamic("origin"));
    EXPECT_THROW(cls.setField("ORIGIN_LABEL", "x"), rt::Error);
    EXPECT_THROW(cls.setField("instances", "x"), rt::Error);
    // This differs from an instance, where writing an unknown name throws.
    EXPECT_NO_THROW(cls.setField("unknownStatic", 1));  // ignored
    EXPECT_TRUE(cls.field("unknownStatic").isNull());
    EXPECT_TRUE(cls.field("x").isNull());  // instance members are not statics
}

TEST(Reflect, ConstructionByClassWithDefaults) {
    struct Case {
        std::vector<rt::Dynamic> args;
        double x, y, z;
    };
    // A null in the middle counts as an argument left out, so the last case gives y = 0 while z
    // still gets 3.
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{1}, 1, 0, 0},
        {{1, 2.5}, 1, 2.5, 0},
        {{1, 2, 3}, 1, 2, 3},
        {{1, rt::Dynamic(), 3}, 1, 0, 3},
    };
    const rt::ClassInfo* c = rt::findClass("test.geom.ReflPoint3");
    for (const Case& k : cases) {
        rt::ObjectPtr o = rt::createInstance(c, k.args);
        auto p = std::dynamic_pointer_cast<ReflPoint3>(o);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->get_x(), k.x);
        EXPECT_EQ(p->get_y(), k.y);
        EXPECT_EQ(p->z, k.z);
    }
    EXPECT_THROW(rt::createInstance(c, std::vector<rt::Dynamic>{"a"}), rt::Error);
    // Creates the object without passing arguments, and it must still be of the requested class,
    // not of its parent.
    auto empty = rt::createEmptyInstance(c);
    EXPECT_NE(std::dynamic_pointer_cast<ReflPoint3>(empty), nullptr);
}

TEST(Reflect, IsChecksFollowTheParentChain) {
    const rt::Dynamic p(makePoint(0, 0)), p3(std::make_shared<ReflPoint3>()), other(std::make_shared<ReflOther>());
    struct Case {
        const rt::Dynamic* value;
        const rt::ClassInfo* cls;
        bool expected;
    };
    const rt::ClassInfo* point = rt::classOf<ReflPoint>();
    const rt::ClassInfo* point3 = rt::classOf<ReflPoint3>();
    const rt::Dynamic none, number(1), record(rt::makeRecord({{"x", 1}}));
    // Having the right fields is not enough: the record with an x is no ReflPoint. A null class
    // matches nothing, not even a real object.
    const Case cases[] = {
        {&p, point, true},   {&p3, point, true},    {&p, point3, false}, {&other, point, false},
        {&none, point, false}, {&number, point, false}, {&record, point, false}, {&p3, nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::isOf(*c.value, c.cls), c.expected) << c.value->toString();
}

TEST(Reflect, ClassNameOfValues) {
    EXPECT_EQ(rt::getClassName(rt::Dynamic(makePoint(0, 0))), rt::Dynamic("test.geom.ReflPoint"));
    // A class value answers with the name of the class it stands for.
    EXPECT_EQ(rt::getClassName(rt::Dynamic(rt::classOf<ReflPoint3>())), rt::Dynamic("test.geom.ReflPoint3"));
    for (const rt::Dynamic& v : {rt::Dynamic(), rt::Dynamic(1), rt::Dynamic("s"), rt::Dynamic(rt::makeArray())})
        EXPECT_TRUE(rt::getClassName(v).isNull()) << v.toString();
    EXPECT_EQ(rt::Dynamic(makePoint(0, 0)).toString(), "test.geom.ReflPoint");
}

TEST(Reflect, EnumsWithoutArguments) {
    const rt::EnumInfo* e = rt::findEnum("test.util.ReflStatus");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rt::enumOf<ReflStatus>(), e);
    const char* names[] = {"SUCCESS", "PENDING", "ERROR"};
    for (int i = 0; i < 3; ++i) {
        rt::Dynamic v(rt::createEnum(e, names[i]));
        EXPECT_EQ(rt::enumIndex(v), i);
        EXPECT_EQ(rt::enumConstructor(v), names[i]);
        EXPECT_EQ(rt::enumText(v), std::string("ReflStatus.") + names[i]);
        EXPECT_EQ(v.toString(), names[i]);
        EXPECT_EQ(rt::getEnumName(v), rt::Dynamic("test.util.ReflStatus"));
        // Creating by name and creating by index must give equal values.
        EXPECT_EQ(v, rt::Dynamic(rt::createEnumIndex(e, i)));  // one value per constructor
        EXPECT_EQ(v.asEnum(), rt::createEnum(e, names[i]));
        EXPECT_EQ(rt::Convert<ReflStatus>::to(static_cast<ReflStatus>(i)), v);
    }
    EXPECT_NE(rt::Dynamic(rt::createEnum(e, "SUCCESS")), rt::Dynamic(rt::createEnum(e, "ERROR")));
    // The enum itself can be wrapped in a Dynamic, and its constructors are then read like fields.
    EXPECT_EQ(rt::Dynamic(e).field("PENDING"), rt::Dynamic(rt::createEnum(e, "PENDING")));
    EXPECT_THROW(rt::createEnum(e, "MISSING"), rt::Error);
    const rt::Dynamic arg[] = {1};
    // SUCCESS is registered without parameters, so passing one is an error, not something to
    // ignore.
    EXPECT_THROW(rt::createEnum(e, "SUCCESS", arg), rt::Error);
    EXPECT_TRUE(rt::isOf(rt::Dynamic(rt::createEnum(e, "ERROR")), e));
    EXPECT_FALSE(rt::isOf(rt::Dynamic(rt::createEnum(kFrameKind.info(), "IMAGE")), e));
}

TEST(Reflect, EnumsWithArguments) {
    const rt::EnumInfo* e = rt::resolveEnum("ReflFrameKind");
    ASSERT_EQ(e, kFrameKind.info());
    // The sizes match the counts registered for ReflFrameKind: one argument for USER and two for
    // PAIR.
    const rt::Dynamic tagA[] = {"a"}, tagB[] = {"b"}, pair[] = {1, 2.5};
    rt::Dynamic a(rt::createEnum(e, "USER", tagA)), a2(rt::createEnum(e, "USER", tagA)), b(rt::createEnum(e, "USER", tagB));
    EXPECT_EQ(a.toString(), "USER(a)");
    EXPECT_EQ(rt::Dynamic(rt::createEnum(e, "PAIR", pair)).toString(), "PAIR(1,2.5)");
    EXPECT_EQ(a, a2);  // same constructor, equal arguments
    EXPECT_NE(a, b);
    // Values that compare equal must also hash alike, or hash tables keyed on them would miss
    // entries.
    EXPECT_EQ(rt::DynamicHash{}(a), rt::DynamicHash{}(a2));
    EXPECT_EQ(rt::enumParameters(a).size(), 1u);
    EXPECT_THROW(rt::createEnum(e, "USER"), rt::Error);  // wrong argument count
}

TEST(Reflect, EnumFieldConvertsFromValues) {
    ReflStatus s = ReflStatus::SUCCESS;
    EXPECT_TRUE(rt::Convert<ReflStatus>::from(rt::Dynamic(rt::createEnum(rt::enumOf<ReflStatus>(), "ERROR")), s));
    EXPECT_EQ(s, ReflStatus::ERROR);
    // A bare index is refused even though 2 is the position of ERROR. Only a value of this very
    // enum converts, which the IMAGE case below also shows.
    EXPECT_FALSE(rt::Convert<ReflStatus>::from(rt::Dynamic(2), s));
    EXPECT_FALSE(rt::Convert<ReflStatus>::from(rt::Dynamic(rt::createEnum(kFrameKind.info(), "IMAGE")), s));
}

TEST(Reflect, ObjectTest) {
    struct Case {
        rt::Dynamic v;
        bool object;
    };
    // Text, arrays, records, class instances and classes count as objects. Null, numbers, Bool,
    // functions and enum values do not.
    const Case cases[] = {
        {rt::Dynamic(), false}, {rt::Dynamic(1), false}, {rt::Dynamic(1.5), false}, {rt::Dynamic(true), false},
        {rt::Dynamic(rt::func([] {})), false}, {rt::Dynamic(rt::createEnum(kFrameKind.info(), "IMAGE")), false},
        {rt::Dynamic("s"), true}, {rt::Dynamic(rt::makeArray()), true}, {rt::Dynamic(rt::makeRecord()), true},
        {rt::Dynamic(makePoint(0, 0)), true}, {rt::Dynamic(rt::classOf<ReflPoint>()), true},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::isObjectValue(c.v), c.object) << c.v.toString();
}

}  // namespace
