#pragma once
// Convex polyhedron used to carve Voronoi cells out of a box. Vertices are shared between faces
// and every clip classifies each vertex once and cuts each edge once, so neighbouring faces stay
// stitched together even when a plane passes within rounding distance of a vertex.
#include <vector>

#include <glm/vec3.hpp>

namespace demolab {

class ConvexCell {
  public:
    struct Face {
        std::vector<int> verts;  // counter-clockwise seen from outside
        glm::dvec3 normal{0.0};  // outward, unit length
        double offset = 0.0;     // plane: dot(normal, x) == offset
        bool outer = false;      // lies on the source box's surface
    };

    // Axis-aligned box centred on the origin.
    static ConvexCell Box(const glm::dvec3& halfSize);

    // Keeps the part with dot(normal, x) <= offset; the new face is an inner face unless `outer`
    // (a cut that shapes the source solid). Vertices closer than eps to the plane count as lying on
    // it. Returns false once empty.
    bool Clip(const glm::dvec3& normal, double offset, double eps, bool outer = false);

    // Welds vertices closer than weldEps, drops faces that collapse and vertices that only sit
    // on an edge (on fewer than three faces), so every remaining face is a proper polygon.
    void Clean(double weldEps);

    bool Empty() const { return faces_.size() < 4; }
    double Volume() const;
    glm::dvec3 Centroid() const;

    const std::vector<glm::dvec3>& Vertices() const { return verts_; }
    const std::vector<Face>& Faces() const { return faces_; }

  private:
    void Compact();

    std::vector<glm::dvec3> verts_;
    std::vector<Face> faces_;
};

}  // namespace demolab
