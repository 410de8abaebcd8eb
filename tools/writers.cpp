// Data writers live in tools/writers/; this file keeps the library non-empty until they exist.
