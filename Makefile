# Quick start:  make demo   renders examples/demo.vidi to out/demo.png
#               make test   builds with AddressSanitizer + UBSan and runs every test
#               make        builds build/vidi
.PHONY: all deps build demo test clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target vidi

demo: build
	@mkdir -p out
	@./build/vidi render examples/demo.vidi -o out/demo.png
	@echo "demo: $(CURDIR)/out/demo.png"

test: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

clean:
	rm -rf build build-asan out
