#include "render/SupportLibraries.h"

#include "text/ByteText.h"
#include "text/Gbk.h"

namespace tavrine::render {
namespace {

// "file name=display name" rows joined by "|", in the table's order. The last two rows are the
// image-processing and MDI-window libraries of an independent author.
constexpr const char* kLibraryTable =
    "BmpOperate=位图操作支持库|btdownload=BT下载支持库|CallFuncLib=函数调用支持库|"
    "CnCalendar=中国农历支持库|cncnv=中文编码转换支持库|CodeStyleEdit=代码风格编辑框支持库|"
    "commobj=通用对象支持库|console=控制台操作支持库|dhtmled=网页编辑支持库|"
    "DialogEx=扩展对话框支持库|downlib=文件下载支持库|dp1=数据操作支持库一|eAPI=应用接口支持库|"
    "eCalc=表达式计算支持库|EChartBar=图表支持库|eCompress=数据压缩支持库|"
    "EDataStructure=数据结构支持库|eDB=数据库操作支持库|EdirectX=DirectX支持库|"
    "eDirTree=目录树支持库|edroptarget=拖放对象支持库|eExcel2000=电子表格2000支持库|"
    "eGrid=高级表格支持库|eImgConverter=图像格式转换支持库|EInterProcess=进程通讯支持库|"
    "eLIB=eLIB++EX|eLIBpp=eLIB++|ELogoPanel=标志面板支持库|eMMedia=多媒体支持库|"
    "eNetIntercept=网络拦截支持库|eOALib=办公自动化支持库|ePPT2000=演示文稿2000支持库|"
    "ERawSock=原始套接字支持库|eSkin=界面皮肤支持库|ESpeechEngine=语音引擎支持库|"
    "ESSLayer=安全套接层支持库|EThread=多线程支持库|EVectorAFrame=矢量动画支持库|"
    "eWinSock=TCP/UDP网络通信支持库|ewizard=向导界面支持库|eWord2000=文字处理2000支持库|"
    "EXMLParser=XML解析支持库|Exmlrpc=XML远程调用支持库|ExtMenu=扩展菜单支持库|"
    "Figures=图形绘制支持库|Flash9=ShockwaveFlashObjects|GIF89a=GIF动画支持库|"
    "HtmlView=超文本浏览框支持库|HYExtLib=功能扩展支持库|iconv=字符编码转换支持库|"
    "iext=扩展界面支持库一|iext2=扩展界面支持库二|iext3=扩展界面支持库三|"
    "iext5=扩展界面支持库五|iext6=扩展界面支持库六|internet=互联网支持库|"
    "isapi=网页服务器扩展支持库|Javalib=Java交互支持库|krnln=系统核心支持库|"
    "MDI=多文档界面(MDI)支持库|MDIlib=多文档界面支持库|MSINET=网络传输控件支持库|"
    "mysql=MySQL数据库支持库|ogrelib=三维图形引擎支持库|OLEDispatch=OLE调度支持库|"
    "OPenGL=OpenGL三维图形支持库|PhoneCortrol=电话控制支持库|pop3=邮件接收支持库|"
    "portio=端口读写支持库|RegEx=正则表达式支持库|script=脚本语言支持库|shdocvw=SHDocVw|"
    "shell=操作系统界面功能支持库|shellEx=外壳扩展支持库|SkinLib=皮肤界面支持库|"
    "sock=网络套接字支持库|spec=特殊功能支持库|SqliteDB=SQLite数据库支持库|"
    "Tooltiplib=工具提示支持库|twain=扫描仪支持库|WebBrowser=网页浏览框|"
    "WebBrowser2=WEB浏览器|web浏览器=SHDocVw|wmp9=媒体播放器支持库|WNet=网络连接支持库|"
    "xplib=XP风格界面库|ImgWorks=图像处理支持库(个人作品)|MdiFrame=多文档窗口支持库(个人作品)";

}  // namespace

std::vector<SupportLibrary> builtInSupportLibraries() {
    const std::string table = text::utf8ToGbk(kLibraryTable);
    std::vector<SupportLibrary> libraries;
    for (std::string_view row : text::split(table, "|")) {
        const auto pieces = text::split(row, "=");
        libraries.push_back({std::string(pieces.at(0)), std::string(pieces.at(1))});
    }
    return libraries;
}

}  // namespace tavrine::render
