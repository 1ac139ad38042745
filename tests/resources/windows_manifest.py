"""The application manifest that the client's executable carries: 334 bytes of
UTF-8 XML, one dependency on Common Controls 6 and nothing else (no DPI
awareness, no execution level, no list of supported systems). Shared by the
check of the compiled resources and the Wine stage's check of the executable."""
import xml.etree.ElementTree as ET

SIZE = 334
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
COMMON_CONTROLS_6 = {
    "type": "win32",
    "name": "Microsoft.Windows.Common-Controls",
    "version": "6.0.0.0",
    "processorArchitecture": "*",
    "publicKeyToken": "6595b64144ccf1df",
    "language": "*",
}


def check(data: bytes):
    """Asserts that `data` is that manifest, element by element."""
    assert len(data) == SIZE, f"{len(data)} bytes: {data!r}"
    root = ET.fromstring(data.decode("utf-8"))
    assert root.tag == ASM_V1 + "assembly"
    assert root.attrib == {"manifestVersion": "1.0"}
    # Nothing but whitespace between the elements, and one element at each level.
    assert all(not (e.text or "").strip() and not (e.tail or "").strip() for e in root.iter())
    (dependency,) = list(root)
    assert dependency.tag == ASM_V1 + "dependency" and not dependency.attrib
    (dependent,) = list(dependency)
    assert dependent.tag == ASM_V1 + "dependentAssembly" and not dependent.attrib
    (identity,) = list(dependent)
    assert identity.tag == ASM_V1 + "assemblyIdentity" and not list(identity)
    assert identity.attrib == COMMON_CONTROLS_6
