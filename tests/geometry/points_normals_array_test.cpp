// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "FloatBits.h"
#include "TestSupport.h"
#include "TransformBuilders.h"
#include "VELMVisualizationRep.h"

namespace {
constexpr int kIntMax = std::numeric_limits<int>::max();

// The two arrays behave alike; the traits name each one's operations.
struct Points {
    using Array = VELMDefaultVisualizationPointsArray;
    using Handle = VELMDefaultVisualizationPointsArrayHandle;
    static VELMResult Add(Array& a, const float* p) { return a.AddPoint(p); }
    static VELMResult Set(Array& a, const float* p, int n) { return a.SetPoints(p, n); }
    static VELMResult Get(const Array& a, const float*& p, int& n) { return a.GetPoints(p, n); }
};
struct Normals {
    using Array = VELMDefaultVisualizationNormalsArray;
    using Handle = VELMDefaultVisualizationNormalsArrayHandle;
    static VELMResult Add(Array& a, const float* p) { return a.AddNormal(p); }
    static VELMResult Set(Array& a, const float* p, int n) { return a.SetNormals(p, n); }
    static VELMResult Get(const Array& a, const float*& p, int& n) { return a.GetNormals(p, n); }
};

// The result code is ignored because a null pointer already stands for an empty array. The count
// is in triples, so a count of 3 copies nine floats.
template <class Traits> std::vector<float> Floats(const typename Traits::Array& array) {
    const float* data = nullptr;
    int count = 0;
    Traits::Get(array, data, count);
    return data ? std::vector<float>(data, data + 3 * count) : std::vector<float>();
}

// The identity matrix, which leaves a translation as the only effect on a point.
const float kNoMatrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const float kShift[3] = {10, 20, 30};
// Mixed entries, so that every output component depends on every input component.
const float kMixed[3][3] = {{0.6f, 0.8f, 0.1f}, {-0.8f, 0.6f, 0.3f}, {0.25f, -0.5f, 1.5f}};

// What Transform makes of every triple, the way the array is required to call it.
std::vector<float> TransformEach(const VELMDefaultVisualizationTransform& transform,
                                 std::vector<float> floats, bool asPoints) {
    // The bound stops before an incomplete triple, so one or two trailing floats would be returned
    // as they came.
    for (std::size_t i = 0; i + 3 <= floats.size(); i += 3) {
        float in[3] = {floats[i], floats[i + 1], floats[i + 2]};
        float out[3];
        transform.Transform(in, out, asPoints);
        if (!asPoints) {
            // Normals are brought back to length 1 after the mapping. The tests compare these
            // values exactly with the array's, so the float precision and the division by the
            // length are part of the expectation. A triple mapped onto length 0 must not be passed
            // in, since the division would give NaN.
            float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
            out[0] = out[0] / length, out[1] = out[1] / length, out[2] = out[2] / length;
        }
        floats[i] = out[0], floats[i + 1] = out[1], floats[i + 2] = out[2];
    }
    return floats;
}

// Triples with full mantissas, from a fixed sequence: about a third of their transformed
// components round differently when the products are summed in float instead of double.
std::vector<float> AwkwardTriples() {
    std::vector<float> floats;
    std::uint32_t state = 12345;
    for (int i = 0; i < 900; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform and needs no random generator.
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 16777215, and subtracting 8388608 centres them on 0. Such
        // integers fit a float exactly, and dividing by 4096, a power of two, only changes the
        // exponent. The values run from -2048 to just under 2048 with no rounding on the way.
        floats.push_back(static_cast<float>(static_cast<int>(state >> 8) - (1 << 23)) / 4096.0f);
    }
    return floats;
}

// An empty fixture: it exists to carry the type parameter. Each TYPED_TEST below runs once with
// Points and once with Normals as TypeParam, so a behaviour checked there is required of both
// arrays.
template <class Traits> class CoordinateArray : public ::testing::Test {};
using ArrayKinds = ::testing::Types<Points, Normals>;
// The trailing comma supplies an empty argument for the macro's variadic part, which strict
// compiler settings want to be present.
TYPED_TEST_SUITE(CoordinateArray, ArrayKinds, );

TYPED_TEST(CoordinateArray, NewArrayReadsAsEmpty) {
    typename TypeParam::Array array;
    // A non-null pointer and a count of 7 go in, so the null and 0 checked below must have been
    // written by the failing call.
    const float dummy = 1.0f;
    const float* data = &dummy;
    int count = 7;
    EXPECT_EQ(TypeParam::Get(array, data, count), VELM_RESULT_FAILURE);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(array.IsTransformed());
}

TYPED_TEST(CoordinateArray, AddAndSetAppendInOrder) {
    typename TypeParam::Array array;
    const float first[3] = {1, 2, 3};
    EXPECT_EQ(TypeParam::Add(array, first), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Floats<TypeParam>(array), (std::vector<float>{1, 2, 3}));
    const float more[6] = {4, 5, 6, 7, 8, 9};
    // Set appends in spite of its name: two triples after the one already held give a count of 3,
    // not 2.
    EXPECT_EQ(TypeParam::Set(array, more, 2), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Floats<TypeParam>(array), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const float* data = nullptr;
    int count = 0;
    EXPECT_EQ(TypeParam::Get(array, data, count), VELM_RESULT_SUCCESS);
    EXPECT_EQ(count, 3);
}

// The source holds one triple: any read beyond it shows under the address sanitizer.
TYPED_TEST(CoordinateArray, SetRefusesBadArgumentsBeforeReading) {
    // With INT_MAX = 2147483647, a count of INT_MAX / 3 = 715827882 needs 2147483646 floats, which
    // fits an int alone but not with the 3 floats already held. One more triple needs 2147483649
    // floats and overflows by itself. Both must be refused from the count, as the source is far
    // too short to read.
    const float one[3] = {4, 5, 6};
    const struct {
        const float* source;
        int count;
    } cases[] = {
        {nullptr, 5},       {one, 0},
        {one, -1},          {one, std::numeric_limits<int>::min()},
        {one, kIntMax},     {one, kIntMax / 3 + 1}, // 3·count overflows
        {one, kIntMax / 3},                         // fits alone, not after the point held
    };
    for (const auto& c : cases) {
        typename TypeParam::Array array;
        const float held[3] = {1, 2, 3};
        TypeParam::Add(array, held);
        const float* before = nullptr;
        int count = 0;
        TypeParam::Get(array, before, count);
        EXPECT_EQ(TypeParam::Set(array, c.source, c.count), VELM_RESULT_INVALID_ARGUMENT)
            << c.count;
        const float* after = nullptr;
        TypeParam::Get(array, after, count);
        // The same address as before: a refused call must not have reallocated the storage, so
        // pointers handed out earlier stay usable.
        EXPECT_EQ(after, before);
        EXPECT_EQ(Floats<TypeParam>(array), (std::vector<float>{1, 2, 3}));
    }
}

// Growing moves the storage the source lies in; both must read the floats before that.
TYPED_TEST(CoordinateArray, AppendsFromItsOwnStorage) {
    typename TypeParam::Array array;
    const float start[6] = {1, 2, 3, 4, 5, 6};
    TypeParam::Set(array, start, 2);
    const float* data = nullptr;
    int count = 0;
    TypeParam::Get(array, data, count);
    EXPECT_EQ(TypeParam::Set(array, data, count), VELM_RESULT_SUCCESS);
    std::vector<float> expected = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Floats<TypeParam>(array), expected);
    // Repeated adds make it likely that the storage has to grow while the source points into it.
    // The pointer is read again in each round because the previous add may have moved the floats.
    for (int round = 0; round < 20; ++round) {
        TypeParam::Get(array, data, count);
        EXPECT_EQ(TypeParam::Add(array, data + 3), VELM_RESULT_SUCCESS);
        expected.insert(expected.end(), {4, 5, 6});
    }
    EXPECT_EQ(Floats<TypeParam>(array), expected);
    TypeParam::Get(array, data, count);
    // By now 72 floats are stored, which is 24 triples. Starting 3 floats in and asking for 24
    // triples would read up to index 74, while the last stored index is 71, so the call must be
    // refused as a whole.
    EXPECT_EQ(TypeParam::Set(array, data + 3, count), VELM_RESULT_INVALID_ARGUMENT)
        << "a source running past the stored floats";
    EXPECT_EQ(Floats<TypeParam>(array), expected);
}

TYPED_TEST(CoordinateArray, TransformsOnceAndKeepsLaterAdditionsAsGiven) {
    typename TypeParam::Array array;
    const float value[3] = {0, 3, 4};
    TypeParam::Add(array, value);
    VELMDefaultVisualizationTransform transform = MakeTransform(kMixed, kShift);
    EXPECT_EQ(array.ApplyTransformation(transform), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(array.IsTransformed());
    const std::vector<float> once = Floats<TypeParam>(array);
    EXPECT_NE(once, (std::vector<float>{0, 3, 4}));
    // The second call must not map the coordinates again; the code tells the caller that the work
    // was already done.
    EXPECT_EQ(array.ApplyTransformation(transform), VELM_RESULT_ALREADY_TRANSFORMED);
    EXPECT_EQ(Floats<TypeParam>(array), once);
    // The flag belongs to the array, not to the single triple. After this add the array holds one
    // mapped triple and one raw one while IsTransformed stays true, and a further
    // ApplyTransformation would not map the new one.
    TypeParam::Add(array, value);
    std::vector<float> expected = once;
    expected.insert(expected.end(), {0, 3, 4});
    EXPECT_EQ(Floats<TypeParam>(array), expected);
    EXPECT_TRUE(array.IsTransformed());

    // With nothing to map the call still succeeds and sets the flag, so triples added to this
    // array later would stay as given.
    typename TypeParam::Array empty;
    EXPECT_EQ(empty.ApplyTransformation(transform), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(empty.IsTransformed());
}

TYPED_TEST(CoordinateArray, CopiesAreIndependent) {
    typename TypeParam::Handle source(new typename TypeParam::Array);
    const float values[6] = {1, 0, 0, 0, 2, 0};
    TypeParam::Set(*source, values, 2);
    // The copy takes the floats and the flag but not the reference count: the source has 1 from
    // its handle, the copy starts at 0.
    typename TypeParam::Array copy(*source);
    EXPECT_EQ(copy.GetReferenceCount(), 0u);
    EXPECT_EQ(source->GetReferenceCount(), 1u);
    EXPECT_EQ(Floats<TypeParam>(copy), Floats<TypeParam>(*source));
    EXPECT_FALSE(copy.IsTransformed());
    // Transforming the copy must change neither the floats nor the flag of the source, which shows
    // that they share no storage.
    EXPECT_EQ(copy.ApplyTransformation(MakeTransform(kMixed, kShift)), VELM_RESULT_SUCCESS);
    EXPECT_FALSE(source->IsTransformed());
    EXPECT_EQ(Floats<TypeParam>(*source), (std::vector<float>{1, 0, 0, 0, 2, 0}));

    // The flag travels with the floats. Without it, a copy of mapped coordinates could be mapped a
    // second time.
    typename TypeParam::Array copyOfTransformed(copy);
    EXPECT_TRUE(copyOfTransformed.IsTransformed());
    EXPECT_EQ(Floats<TypeParam>(copyOfTransformed), Floats<TypeParam>(copy));
    EXPECT_EQ(copyOfTransformed.ApplyTransformation(VELMDefaultVisualizationTransform()),
              VELM_RESULT_ALREADY_TRANSFORMED);
}

// A transform of a host's class derived from the default one maps the triples its own way.
class HostTransform : public VELMDefaultVisualizationTransform {
public:
    // Records how it was called and maps (x, y, z) to (x + 1, 2y, z). A negative x makes it fail
    // without touching out, which lets the test see what the array stores for a triple the
    // transform refused.
    VELMResult Transform(float* in, float* out, bool applyTranslation) const override {
        ++calls;
        translated = applyTranslation;
        if (in[0] < 0) {
            return VELM_RESULT_FAILURE; // writes nothing
        }
        out[0] = in[0] + 1, out[1] = in[1] * 2, out[2] = in[2];
        return VELM_RESULT_SUCCESS;
    }
    // Mutable because Transform is const and must still be able to record its calls.
    mutable int calls = 0;
    mutable bool translated = false;
};

TYPED_TEST(CoordinateArray, CallsTheTransformOfADerivedClass) {
    typename TypeParam::Array array;
    const float values[6] = {3, 0, 0, -1, 0, 0};
    TypeParam::Set(array, values, 2);
    HostTransform host;
    // Success is expected although the transform fails on the second triple, so a failure on a
    // single triple is not passed on to the caller.
    EXPECT_EQ(array.ApplyTransformation(host), VELM_RESULT_SUCCESS);
    EXPECT_EQ(host.calls, 2);
    const bool asPoints = std::is_same<TypeParam, Points>::value;
    // Points ask for the translation and normals do not, because a direction has no position.
    EXPECT_EQ(host.translated, asPoints);
    // (4, 0, 0), and the point the transform failed on as it was (normals then scaled to 1)
    const float first = asPoints ? 4.0f : 1.0f;
    EXPECT_EQ(Floats<TypeParam>(array), (std::vector<float>{first, 0, 0, -1, 0, 0}));
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// Goes through the status file word by word until it meets the VmSize key. The kernel gives the
// figure in kilobytes, hence the factor of 1024. Returns -1 if the key is not found.
long VirtualSizeBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return -1;
}
#endif

// A child process whose address space cannot take the new block: the append fails whole.
TYPED_TEST(CoordinateArray, FailedAllocationLeavesTheArrayAsItWas) {
#if !defined(__linux__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs an address-space limit, which the address sanitizer cannot run under";
#else
    const int count = 1 << 24; // 192 MB of floats, backed by the zero page
    const std::size_t bytes = static_cast<std::size_t>(count) * 3 * sizeof(float);
    // Mapped before the fork, so the child inherits the source and its size is already part of the
    // figure the limit is computed from.
    void* source =
        mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(source, MAP_FAILED);
    // The limit is lowered in a child so that the test process and the tests after this one keep
    // their full address space.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        typename TypeParam::Array array;
        const float held[3] = {1, 2, 3};
        TypeParam::Add(array, held);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // The current size plus 32 MB leaves room for small allocations such as the vector used in
        // the comparison, but not for the 192 MB block the append needs.
        limit.rlim_cur = static_cast<rlim_t>(VirtualSizeBytes() + (32L << 20));
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(10);
        }
        int code = 0;
        // The findings are separate bits, so an exit code of 3 means that both checks went wrong.
        if (TypeParam::Set(array, static_cast<const float*>(source), count) !=
            VELM_RESULT_FAILURE) {
            code |= 1;
        }
        if (Floats<TypeParam>(array) != std::vector<float>{1, 2, 3}) {
            code |= 2;
        }
        // Leaves without running exit handlers or flushing stream buffers, which the child has
        // inherited from the test process and which are the parent's to handle.
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    munmap(source, bytes);
    // Checked before the exit code is read: a child ended by a signal, for instance after an
    // uncaught exception, has no valid exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not FAILURE, 2: array changed, 10: no limit";
#endif
}

// Maps points its own way, so the copy must go through Transform and not the kernel.
class DoublingTransform : public VELMDefaultVisualizationTransform {
public:
    VELMResult Transform(float* in, float* out, bool applyTranslation) const override {
        for (int c = 0; c < 3; ++c) {
            // Adds 1 when the translation is asked for, so points become 2x + 1 and normals 2x
            // before they are scaled. The wrong flag would therefore show in the result.
            out[c] = 2.0f * in[c] + (applyTranslation ? 1.0f : 0.0f);
        }
        return VELM_RESULT_SUCCESS;
    }
};

// Shows every stored float, a lone one after the last triple included, as a host writing the
// fields may leave it.
template <class Traits> class StoredFloats : public Traits::Array {
public:
    using Base = typename Traits::Array;
    StoredFloats(const std::vector<float>& floats, float lone) {
        // Append counts floats, not triples. Six floats and the lone one make seven, a length that
        // AddPoint and SetPoints cannot produce. The this-> is needed because m_coordinates comes
        // from a base class that depends on the template parameter.
        this->m_coordinates.Append(floats.data(), static_cast<int>(floats.size()));
        this->m_coordinates.Add(lone);
    }
    explicit StoredFloats(const Base& other) : Base(other) {}
    // Forwards to the constructor that copies and transforms in one pass, the counterpart of the
    // plain copy above followed by ApplyTransformation.
    StoredFloats(const Base& other, const VELMDefaultVisualizationTransform& transform)
        : Base(other, transform) {}
    std::vector<float> Stored() const {
        const float* data = this->m_coordinates.Data();
        return std::vector<float>(data, data + this->m_coordinates.Count());
    }
};

// The one-pass transformed copy must give exactly what copying and then transforming gives,
// and leave its source alone.
TYPED_TEST(CoordinateArray, TransformedCopyMatchesCopyThenTransformBitForBit) {
    using Array = typename TypeParam::Array;
    const bool asPoints = std::is_same<TypeParam, Points>::value;
    std::vector<float> floats = AwkwardTriples();
    // Four triples at the edges: zero, negative zero, components whose squares underflow a float
    // (1e-30 squared is 1e-60) and components whose squares overflow it (3e38 squared is 9e76).
    // They decide how a normal's length comes out, so both ways of copying must treat them alike.
    const float special[] = {0, 0, 0, -0.0f, 0, 0, 1e-30f, -1e-30f, 0, 3e38f, 3e38f, -3e38f};
    floats.insert(floats.end(), std::begin(special), std::end(special));
    const float t[3] = {0.1f, -7.0f, 1e-3f};
    const VELMDefaultVisualizationTransform mixed = MakeTransform(kMixed, t);
    // Drops the z component, so a normal along z is mapped onto length 0.
    const float flat[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    const VELMDefaultVisualizationTransform flattening = MakeTransform(flat, kShift);
    const DoublingTransform doubling;
    const struct {
        const char* name;
        const VELMDefaultVisualizationTransform* transform;
        bool alreadyTransformed;
    } cases[] = {
        {"mixed", &mixed, false},
        {"flattening", &flattening, false},
        {"derived transform", &doubling, false},
        {"source already transformed", &mixed, true},
    };
    for (const auto& c : cases) {
        Array source;
        TypeParam::Set(source, floats.data(), static_cast<int>(floats.size() / 3));
        if (c.alreadyTransformed) {
            // The array is mapped once before it is copied. Both ways must then keep these floats
            // as they are: the two-pass copy gets ALREADY_TRANSFORMED, and the one-pass copy must
            // not apply its transform either.
            source.ApplyTransformation(flattening);
        }
        const std::vector<float> before = Floats<TypeParam>(source);
        Array twoPasses(source);
        twoPasses.ApplyTransformation(*c.transform);
        Array onePass(source, *c.transform);
        // The comparison goes through Bits because == on floats takes -0.0f and 0 as equal and
        // finds a NaN unequal to itself.
        EXPECT_EQ(Bits(Floats<TypeParam>(onePass)), Bits(Floats<TypeParam>(twoPasses))) << c.name;
        EXPECT_TRUE(onePass.IsTransformed()) << c.name;
        EXPECT_EQ(onePass.ApplyTransformation(mixed), VELM_RESULT_ALREADY_TRANSFORMED) << c.name;
        EXPECT_EQ(Bits(Floats<TypeParam>(source)), Bits(before)) << c.name;
        EXPECT_EQ(source.IsTransformed(), c.alreadyTransformed) << c.name;
    }
    if (!asPoints) {
        // a zero normal stays zero instead of turning into NaN
        Array zero;
        const float none[3] = {0, 0, 0};
        TypeParam::Add(zero, none);
        // A length of 0 must skip the scaling, as dividing 0 by 0 would give NaN.
        Array copy(zero, mixed);
        EXPECT_EQ(Floats<TypeParam>(copy), (std::vector<float>{0, 0, 0}));
    }
}

TYPED_TEST(CoordinateArray, TransformedCopyKeepsAPartialTripleAsItIs) {
    const float t[3] = {0.1f, -7.0f, 1e-3f};
    const VELMDefaultVisualizationTransform mixed = MakeTransform(kMixed, t);
    const struct {
        const char* name;
        std::vector<float> floats;
    } cases[] = {
        {"triples, then a lone float", {1, 2, 3, 4, 5, 6}},
        {"a lone float only", {}},
    };
    for (const auto& c : cases) {
        // The lone float is -0.0f, so the bitwise comparison also notices a lost sign, for example
        // from adding 0 to it.
        const StoredFloats<TypeParam> source(c.floats, -0.0f);
        StoredFloats<TypeParam> twoPasses(source);
        twoPasses.ApplyTransformation(mixed);
        const StoredFloats<TypeParam> onePass(source, mixed);
        EXPECT_EQ(Bits(onePass.Stored()), Bits(twoPasses.Stored())) << c.name;
        // The six floats and the lone one must come back as seven. Rounding down to whole triples
        // would give six.
        EXPECT_EQ(onePass.Stored().size(), c.floats.size() + 1) << c.name;
    }
    // An empty source has nothing to map, yet the copy must be flagged as transformed, as
    // ApplyTransformation does for an empty array.
    typename TypeParam::Array empty;
    const typename TypeParam::Array copy(empty, mixed);
    EXPECT_TRUE(copy.IsTransformed());
    EXPECT_EQ(Floats<TypeParam>(copy), std::vector<float>());
}

TEST(PointsArray, CountsAndEmptiness) {
    VELMDefaultVisualizationPointsArray array;
    int count = 5;
    EXPECT_TRUE(array.IsEmpty());
    // An empty points array answers with FAILURE and a count of 0, so the code alone already tells
    // a caller that there are no points.
    EXPECT_EQ(array.GetPointCount(count), VELM_RESULT_FAILURE);
    EXPECT_EQ(count, 0);
    const float values[6] = {1, 2, 3, 4, 5, 6};
    array.SetPoints(values, 2);
    EXPECT_FALSE(array.IsEmpty());
    EXPECT_EQ(array.GetPointCount(count), VELM_RESULT_SUCCESS);
    EXPECT_EQ(count, 2);
}

// A points array of a host's own, which keeps the interface's emptiness test.
class HostPoints : public VELMVisualizationPointsArray {
public:
    HostPoints() {
        const float one[3] = {1, 2, 3};
        // Fills the inherited field directly, three floats for one point, without going through an
        // add method.
        m_coordinates.Append(one, 3);
    }
    VELMResult GetPoints(const float*& points, int& count) const override {
        points = m_coordinates.Data();
        count = 1;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetPointCount(int& count) const override {
        count = 1;
        return VELM_RESULT_SUCCESS;
    }
};

TEST(PointsArray, InterfaceAnswersEmptyAndCopiesFromItsFields) {
    HostPoints host;
    // True although one point is stored: HostPoints does not override IsEmpty, and the interface's
    // own version does not look at the field. The default class copied from it does, and answers
    // false for the same floats.
    EXPECT_TRUE(host.IsEmpty());
    EXPECT_FALSE(host.IsTransformed());
    VELMDefaultVisualizationPointsArray copy(host);
    EXPECT_EQ(Floats<Points>(copy), (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(copy.IsEmpty());
}

TEST(PointsArray, TransformMapsEveryPointAsTransformDoes) {
    const float t[3] = {0.1f, -7.0f, 1e-3f};
    VELMDefaultVisualizationTransform transform = MakeTransform(kMixed, t);
    const std::vector<float> floats = AwkwardTriples();
    VELMDefaultVisualizationPointsArray array;
    array.SetPoints(floats.data(), static_cast<int>(floats.size() / 3));
    array.ApplyTransformation(transform);
    // Compared exactly, not within a tolerance: the array must round like Transform itself for all
    // 300 points.
    EXPECT_EQ(Floats<Points>(array), TransformEach(transform, floats, true));

    VELMDefaultVisualizationPointsArray moved;
    // With the identity matrix the translation acts alone, so the expected values are plain sums.
    moved.SetPoints(floats.data(), 1);
    moved.ApplyTransformation(MakeTransform(kNoMatrix, kShift));
    EXPECT_EQ(Floats<Points>(moved),
              (std::vector<float>{floats[0] + 10, floats[1] + 20, floats[2] + 30}));
}

TEST(NormalsArray, TransformUsesTheMatrixAloneAndNormalises) {
    VELMDefaultVisualizationTransform transform = MakeTransform(kMixed, kShift);
    const std::vector<float> floats = AwkwardTriples();
    VELMDefaultVisualizationNormalsArray array;
    array.SetNormals(floats.data(), static_cast<int>(floats.size() / 3));
    array.ApplyTransformation(transform);
    EXPECT_EQ(Floats<Normals>(array), TransformEach(transform, floats, false));

    // The last row tells the two possible rules apart. The matrix takes (0.2, 0.2, 0) to (0.6,
    // 0.8, 0), which already has length 1. The inverse transpose would give (0.2 / 3, 0.2 / 4, 0),
    // which scales to (0.8, 0.6, 0).
    const struct {
        float matrix[3][3];
        float in[3];
        float out[3];
    } cases[] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 2}, {0, 0, 1}}, // the translation is ignored
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, {0, 0, 0}}, // length 0: no NaN
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 5}, {0, 0, 0}}, // mapped onto 0
        // the matrix, not its inverse transpose: stretching x turns (1, 1, 0) towards x
        {{{3, 0, 0}, {0, 4, 0}, {0, 0, 1}}, {0.2f, 0.2f, 0}, {0.6f, 0.8f, 0}},
    };
    for (const auto& c : cases) {
        VELMDefaultVisualizationNormalsArray normals;
        normals.AddNormal(c.in);
        normals.ApplyTransformation(MakeTransform(c.matrix, kShift));
        const std::vector<float> out = Floats<Normals>(normals);
        for (int i = 0; i < 3; ++i) {
            // A tolerance is used here because 0.2f and the division by the length are rounded. A
            // NaN fails it too, as no comparison with NaN holds.
            EXPECT_NEAR(out[i], c.out[i], 1e-6f) << c.in[0] << " " << c.in[1] << " " << c.in[2];
        }
    }
}

TEST(PointsAndNormalsArrays, HandlesHoldOneReference) {
    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    // The second handle is built from the raw pointer of the first, and both count on the object
    // itself: one reference each gives 2.
    VELMVisualizationPointsArrayHandle asInterface(
        static_cast<VELMDefaultVisualizationPointsArray*>(points));
    EXPECT_EQ(points->GetReferenceCount(), 2u);
    VELMDefaultVisualizationNormalsArrayHandle normals(new VELMDefaultVisualizationNormalsArray);
    VELMVisualizationNormalsArrayHandle normalsInterface(
        static_cast<VELMDefaultVisualizationNormalsArray*>(normals));
    EXPECT_EQ(normals->GetReferenceCount(), 2u);
    const float* data = nullptr;
    int count = 0;
    EXPECT_EQ(normalsInterface->GetNormals(data, count), VELM_RESULT_FAILURE);
}
} // namespace
