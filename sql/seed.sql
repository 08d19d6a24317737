-- Rows every new database starts with. Portable SQL for both engines.

-- The administrator. Its password is set when the database is created, never here.
INSERT INTO tUser (OptCode, OptName, OptPY, OptPWD, bAdmin, Stop) VALUES ('ADMIN', '系统管理员', 'XTGLY', NULL, 1, 0);

-- System parameters; row 15 is the number of months the bill queries look back.
INSERT INTO tSysSet (AutoID, Code, Name, SetValue) VALUES (15, '0015', '单据查询默认起始月数', '1');
INSERT INTO tSysSet (AutoID, Code, Name, SetValue) VALUES (16, '0016', '新建用户的初始密码', '530917');

-- The catalogue of rights, arranged as a tree under the root node "00".
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('01', '00', '系统管理', '权限列表');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0101', '01', '用户信息', '权限列表\系统管理');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010101', '0101', '添加', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010102', '0101', '编辑', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010103', '0101', '删除', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010104', '0101', '查看', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010105', '0101', '报表打印', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010106', '0101', '报表设计', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010107', '0101', '报表上传', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010108', '0101', '报表导出', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('010109', '0101', '权限设置', '权限列表\系统管理\用户信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0102', '01', '系统设置', '权限列表\系统管理');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0103', '01', '数据备份', '权限列表\系统管理');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0104', '01', '数据恢复', '权限列表\系统管理');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('02', '00', '基础资料', '权限列表');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0201', '02', '单位信息', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0202', '02', '部门信息', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020201', '0202', '添加', '权限列表\基础资料\部门信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020202', '0202', '编辑', '权限列表\基础资料\部门信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020203', '0202', '删除', '权限列表\基础资料\部门信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020204', '0202', '查看', '权限列表\基础资料\部门信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020205', '0202', '报表打印', '权限列表\基础资料\部门信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020206', '0202', '报表设计', '权限列表\基础资料\部门信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020207', '0202', '报表上传', '权限列表\基础资料\部门信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020208', '0202', '报表导出', '权限列表\基础资料\部门信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0203', '02', '员工信息', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020301', '0203', '添加', '权限列表\基础资料\员工信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020302', '0203', '编辑', '权限列表\基础资料\员工信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020303', '0203', '删除', '权限列表\基础资料\员工信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020304', '0203', '查看', '权限列表\基础资料\员工信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020305', '0203', '报表打印', '权限列表\基础资料\员工信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020306', '0203', '报表设计', '权限列表\基础资料\员工信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020307', '0203', '报表上传', '权限列表\基础资料\员工信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020308', '0203', '报表导出', '权限列表\基础资料\员工信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0204', '02', '系统字典', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020401', '0204', '添加', '权限列表\基础资料\系统字典');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020402', '0204', '编辑', '权限列表\基础资料\系统字典');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020403', '0204', '删除', '权限列表\基础资料\系统字典');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020404', '0204', '查看', '权限列表\基础资料\系统字典');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020405', '0204', '报表打印', '权限列表\基础资料\系统字典');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020406', '0204', '报表设计', '权限列表\基础资料\系统字典');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020407', '0204', '报表上传', '权限列表\基础资料\系统字典');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020408', '0204', '报表导出', '权限列表\基础资料\系统字典');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0205', '02', '物品分类', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020501', '0205', '添加', '权限列表\基础资料\物品分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020502', '0205', '编辑', '权限列表\基础资料\物品分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020503', '0205', '删除', '权限列表\基础资料\物品分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020504', '0205', '查看', '权限列表\基础资料\物品分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020505', '0205', '报表打印', '权限列表\基础资料\物品分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020506', '0205', '报表设计', '权限列表\基础资料\物品分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020507', '0205', '报表上传', '权限列表\基础资料\物品分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020508', '0205', '报表导出', '权限列表\基础资料\物品分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0206', '02', '物品信息', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020601', '0206', '添加', '权限列表\基础资料\物品信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020602', '0206', '编辑', '权限列表\基础资料\物品信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020603', '0206', '删除', '权限列表\基础资料\物品信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020604', '0206', '查看', '权限列表\基础资料\物品信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020605', '0206', '报表打印', '权限列表\基础资料\物品信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020606', '0206', '报表设计', '权限列表\基础资料\物品信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020607', '0206', '报表上传', '权限列表\基础资料\物品信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020608', '0206', '报表导出', '权限列表\基础资料\物品信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0207', '02', '往来单位分类', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020701', '0207', '添加', '权限列表\基础资料\往来单位分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020702', '0207', '编辑', '权限列表\基础资料\往来单位分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020703', '0207', '删除', '权限列表\基础资料\往来单位分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020704', '0207', '查看', '权限列表\基础资料\往来单位分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020705', '0207', '报表打印', '权限列表\基础资料\往来单位分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020706', '0207', '报表设计', '权限列表\基础资料\往来单位分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020707', '0207', '报表上传', '权限列表\基础资料\往来单位分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020708', '0207', '报表导出', '权限列表\基础资料\往来单位分类');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0208', '02', '往来单位信息', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020801', '0208', '添加', '权限列表\基础资料\往来单位信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020802', '0208', '编辑', '权限列表\基础资料\往来单位信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020803', '0208', '删除', '权限列表\基础资料\往来单位信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020804', '0208', '查看', '权限列表\基础资料\往来单位信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020805', '0208', '报表打印', '权限列表\基础资料\往来单位信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020806', '0208', '报表设计', '权限列表\基础资料\往来单位信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020807', '0208', '报表上传', '权限列表\基础资料\往来单位信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020808', '0208', '报表导出', '权限列表\基础资料\往来单位信息');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0209', '02', '物品导入', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020901', '0209', '新建方案', '权限列表\基础资料\物品导入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020902', '0209', '保存方案', '权限列表\基础资料\物品导入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020903', '0209', '删除方案', '权限列表\基础资料\物品导入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('020905', '0209', '导入数据', '权限列表\基础资料\物品导入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0211', '02', '往来单位导入', '权限列表\基础资料');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('021101', '0211', '新建方案', '权限列表\基础资料\往来单位导入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('021102', '0211', '保存方案', '权限列表\基础资料\往来单位导入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('021103', '0211', '删除方案', '权限列表\基础资料\往来单位导入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('021105', '0211', '导入数据', '权限列表\基础资料\往来单位导入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('05', '00', '销售管理', '权限列表');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0501', '05', '开单录入', '权限列表\销售管理');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050101', '0501', '添加', '权限列表\销售管理\开单录入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050102', '0501', '编辑', '权限列表\销售管理\开单录入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050103', '0501', '删除', '权限列表\销售管理\开单录入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050104', '0501', '查看', '权限列表\销售管理\开单录入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050105', '0501', '报表打印', '权限列表\销售管理\开单录入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050106', '0501', '报表设计', '权限列表\销售管理\开单录入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050107', '0501', '报表上传', '权限列表\销售管理\开单录入');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0505', '05', '单据查询', '权限列表\销售管理');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050505', '0505', '报表打印', '权限列表\销售管理\单据查询');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050506', '0505', '报表设计', '权限列表\销售管理\单据查询');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050507', '0505', '报表上传', '权限列表\销售管理\单据查询');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050508', '0505', '报表导出', '权限列表\销售管理\单据查询');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0506', '05', '明细查询', '权限列表\销售管理');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050605', '0506', '报表打印', '权限列表\销售管理\明细查询');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050606', '0506', '报表设计', '权限列表\销售管理\明细查询');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050607', '0506', '报表上传', '权限列表\销售管理\明细查询');
INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('050608', '0506', '报表导出', '权限列表\销售管理\明细查询');

-- Built-in dictionary entries (stop 2): brands 3, models 22, units 5, settlement methods 23.
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('001', '其他', 'QT', 2, '', 3);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('001', '通用', 'TY', 2, '', 22);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('001', '个', 'G', 2, '', 5);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('002', '台', 'T', 2, '', 5);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('003', '件', 'J', 2, '', 5);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('004', '套', 'T', 2, '', 5);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('005', '箱', 'X', 2, '', 5);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('001', '现金', 'XJ', 2, '', 23);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('002', '转账', 'ZZ', 2, '', 23);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('003', '支票', 'ZP', 2, '', 23);
INSERT INTO tBase (code, name, py, stop, memo, ccode) VALUES ('004', '月结', 'YJ', 2, '', 23);

-- The firm's own record; the company dialog fills it in.
INSERT INTO tCompany (name, jcname, address, contact, phone, fax, post, kfh, zh) VALUES ('', '', '', '', '', '', '', '', '');

-- The default report template of every window that prints is added by the program when it creates
-- the database (the template files are bound as binary values there).
