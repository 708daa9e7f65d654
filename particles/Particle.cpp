#include "particles/Particle.h"

#include <mutex>
#include <new>
#include <vector>

#include "base/hblockheap.h"

namespace lumenparticle
{

namespace
{

constexpr std::size_t kSlot = 64;
constexpr std::size_t kSlotsPerSlab = 1024;
static_assert(sizeof(Particle) <= kSlot, "a particle fits one pool slot");

// Slabs are kept for reuse until the process ends: a space's particle count swings back to its peak every
// loop, and the pool never holds more than that peak. Never destroyed, so particles deleted by other static
// destructors still find it.
struct Pool
{
    std::mutex lock;
    std::vector<void*> slabs;
    void* freeList = nullptr;
};

Pool& pool()
{
    static Pool* instance = new Pool();
    return *instance;
}

// Sanitizer builds allocate each particle on its own, so a use after free is still caught.
constexpr bool kPooled = !stratum::SANITIZED_HEAP;

} // namespace

void* Particle::operator new(std::size_t size)
{
    if (!kPooled || size > kSlot)
    {
        return ::operator new(size);
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    if (p.freeList == nullptr)
    {
        char* slab = static_cast<char*>(::operator new(kSlot * kSlotsPerSlab, std::align_val_t(kSlot)));
        p.slabs.push_back(slab);
        // Threaded so that the first slots handed out are the lowest: a fresh space walks memory in order.
        for (std::size_t i = kSlotsPerSlab; i-- > 0;)
        {
            void* slot = slab + i * kSlot;
            *static_cast<void**>(slot) = p.freeList;
            p.freeList = slot;
        }
    }
    void* slot = p.freeList;
    p.freeList = *static_cast<void**>(slot);
    return slot;
}

void Particle::operator delete(void* pointer, std::size_t size)
{
    if (pointer == nullptr)
    {
        return;
    }
    if (!kPooled || size > kSlot)
    {
        ::operator delete(pointer);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    *static_cast<void**>(pointer) = p.freeList;
    p.freeList = pointer;
}

} // namespace lumenparticle
