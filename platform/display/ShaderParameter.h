#pragma once
// One attribute or uniform of a shader, found in its sources and reachable by name. `value` is
// what the renderer uploads (bools as 0/1); no value is uploaded as zeros. For an attribute the
// values are consumed per vertex, `size()` numbers per vertex, in vertex order.

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ShaderParameterType {
    BOOL, BOOL2, BOOL3, BOOL4,
    INT, INT2, INT3, INT4,
    FLOAT, FLOAT2, FLOAT3, FLOAT4,
    MATRIX2X2, MATRIX3X3, MATRIX4X4,
};

// Number of scalar components of a parameter type.
int shaderParameterSize(ShaderParameterType t);

class ShaderParameter {
public:
    ShaderParameter(std::string n, ShaderParameterType t, bool isAttribute, int arrayLength = 1)
        : name(std::move(n)), type(t), attribute(isAttribute), length(arrayLength) {}

    const std::string name;
    const ShaderParameterType type;
    const bool attribute;
    const int length;  // array length of the declaration (1 for a plain variable)
    // Supplied by the platform for every draw (the openfl_ names); writes are ignored.
    bool builtin = false;

    std::optional<std::vector<double>> value;

    int size() const { return shaderParameterSize(type); }
    void setValue(std::vector<double> v) { value = std::move(v); }
    void clearValue() { value.reset(); }
};

} // namespace platform
